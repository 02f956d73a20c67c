"use client";

import {
  BookOpenIcon,
  ChevronRightIcon,
  CodeIcon,
  LightbulbIcon,
  ShieldCheckIcon,
  SparklesIcon,
  WrenchIcon,
  type LucideIcon,
} from "lucide-react";
import { useEffect, useId, useRef, useState } from "react";
import { SearchInput } from "@/components/common/search-input";
import { APP_NAME } from "@/lib/app-info";
import { cn } from "@/lib/utils";
import { DOC_CONTENT } from "./doc-content";
import { DOC_CATEGORIES, firstSectionOf, noDocsMatchText, searchDocSections, sectionsOf, type DocCategory, type DocSectionInfo } from "./doc-index";

const CATEGORY_ICONS: Partial<Record<string, LucideIcon>> = {
  "Getting Started": BookOpenIcon,
  "How It Works": SparklesIcon,
  "Best Practices": LightbulbIcon,
  Reference: CodeIcon,
  Privacy: ShieldCheckIcon,
  Troubleshooting: WrenchIcon,
};
const categoryIcon = (category: string): LucideIcon => CATEGORY_ICONS[category] ?? BookOpenIcon;

export function DocsPage() {
  const [query, setQuery] = useState("");
  const [activeCategory, setActiveCategory] = useState<DocCategory>(DOC_CATEGORIES[0]);
  const [expanded, setExpanded] = useState<ReadonlySet<string>>(() => new Set([firstSectionOf(DOC_CATEGORIES[0])]));
  const searchBox = useRef<HTMLInputElement>(null);

  // A newly chosen category opens on its first section alone.
  useEffect(() => {
    const timer = setTimeout(() => setExpanded(new Set([firstSectionOf(activeCategory)])));
    return () => clearTimeout(timer);
  }, [activeCategory]);

  // Ctrl+K or Cmd+K puts the focus in the search box from anywhere on the page.
  useEffect(() => {
    const onKeyDown = (event: KeyboardEvent) => {
      if (!(event.ctrlKey || event.metaKey) || event.key.toLowerCase() !== "k") return;
      event.preventDefault();
      searchBox.current?.focus();
    };
    window.addEventListener("keydown", onKeyDown, true);
    return () => window.removeEventListener("keydown", onKeyDown, true);
  }, []);

  const searching = query.trim() !== "";
  const shown = searching ? searchDocSections(query) : sectionsOf(activeCategory);
  const HeaderIcon = categoryIcon(activeCategory);

  function toggle(id: string) {
    setExpanded((current) => {
      const next = new Set(current);
      if (!next.delete(id)) next.add(id);
      return next;
    });
  }

  function chooseCategory(category: DocCategory) {
    setQuery("");
    setActiveCategory(category);
  }

  return (
    <div data-slot="docs-page" className="@container mx-auto flex w-full max-w-5xl flex-col gap-6">
      <div className="flex flex-col gap-2">
        <nav aria-label="Breadcrumb">
          <ol className="flex items-center gap-1.5 text-sm text-muted-foreground">
            <li>Docs</li>
            <li aria-hidden="true">
              <ChevronRightIcon className="size-3.5" />
            </li>
            <li aria-current="page" className="font-medium text-foreground">
              {searching ? "Search" : activeCategory}
            </li>
          </ol>
        </nav>
        <h1 className="text-2xl font-semibold tracking-tight">Documentation</h1>
        <p className="text-sm text-muted-foreground">Everything you need to get started with {APP_NAME} and build AI-powered test cases.</p>
      </div>

      <div className="relative">
        <SearchInput
          ref={searchBox}
          value={query}
          onChange={setQuery}
          placeholder="Search documentation..."
          aria-label="Search documentation"
          className={cn("h-12 pl-10 text-base", query === "" && "pr-24")}
          iconClassName="size-5"
        />
        {query === "" && (
          <span aria-hidden="true" className="pointer-events-none absolute top-1/2 right-3 flex -translate-y-1/2 items-center gap-1">
            <kbd className="rounded border border-border bg-muted px-1.5 py-0.5 font-mono text-xs text-muted-foreground">Ctrl</kbd>
            <kbd className="rounded border border-border bg-muted px-1.5 py-0.5 font-mono text-xs text-muted-foreground">K</kbd>
          </span>
        )}
      </div>

      {/* Side by side where the page has room; in a narrow window the
          categories wrap above the list and the tip goes below it. */}
      <div className="flex flex-col gap-4 @2xl:flex-row @2xl:gap-6">
        <aside className="contents @2xl:flex @2xl:w-56 @2xl:shrink-0 @2xl:flex-col @2xl:gap-4">
          <nav aria-label="Sections" className="order-1 flex flex-wrap gap-1 @2xl:flex-col">
            <h2 className="w-full px-3 pb-1 text-xs font-semibold tracking-wider text-muted-foreground uppercase">Sections</h2>
            {DOC_CATEGORIES.map((category) => {
              const Icon = categoryIcon(category);
              const active = !searching && category === activeCategory;
              return (
                <button
                  key={category}
                  type="button"
                  aria-current={active ? "true" : undefined}
                  onClick={() => chooseCategory(category)}
                  className={cn(
                    "relative flex items-center gap-2.5 rounded-md px-3 py-2 text-left text-sm transition-colors",
                    active
                      ? "bg-primary/10 font-medium text-primary before:absolute before:inset-y-1.5 before:left-0 before:w-0.5 before:rounded-full before:bg-primary"
                      : "text-muted-foreground hover:bg-accent hover:text-accent-foreground",
                  )}
                >
                  <Icon className="size-4 shrink-0" aria-hidden="true" />
                  {category}
                </button>
              );
            })}
          </nav>
          <div className="order-3 flex gap-2.5 rounded-lg border border-warning/30 bg-warning/10 p-3 text-sm">
            <LightbulbIcon className="mt-0.5 size-4 shrink-0 text-warning" aria-hidden="true" />
            <p className="text-foreground/90">Specific, discrete acceptance criteria produce noticeably better generated test coverage.</p>
          </div>
        </aside>

        <section aria-label={searching ? "Search results" : activeCategory} className="order-2 min-w-0 flex-1 overflow-hidden rounded-xl border border-border bg-card">
          {!searching && (
            <header className="flex items-center gap-2 border-b border-border px-4 py-3">
              <HeaderIcon className="size-4 text-primary" aria-hidden="true" />
              <h2 className="text-sm font-semibold">{activeCategory}</h2>
            </header>
          )}
          {searching && shown.length === 0 ? (
            <p className="px-4 py-8 text-center text-sm text-muted-foreground">{noDocsMatchText(query)}</p>
          ) : (
            <ul className="divide-y divide-border">
              {shown.map((section) => (
                <DocSectionRow key={section.id} section={section} open={expanded.has(section.id)} showCategory={searching} onToggle={() => toggle(section.id)} />
              ))}
            </ul>
          )}
        </section>
      </div>
    </div>
  );
}

function DocSectionRow({ section, open, showCategory, onToggle }: { section: DocSectionInfo; open: boolean; showCategory: boolean; onToggle: () => void }) {
  const contentId = useId();
  const Content = DOC_CONTENT[section.id];
  return (
    <li data-slot="doc-section" data-section-id={section.id}>
      <button
        type="button"
        aria-expanded={open}
        aria-controls={contentId}
        onClick={onToggle}
        className="flex w-full items-center gap-2 px-4 py-3 text-left text-sm font-medium transition-colors hover:bg-accent/60"
      >
        <ChevronRightIcon className={cn("size-4 shrink-0 text-muted-foreground transition-transform duration-200", open && "rotate-90")} aria-hidden="true" />
        <span className="min-w-0 flex-1">{section.title}</span>
        {showCategory && (
          <span className="shrink-0 rounded-md bg-secondary px-2 py-0.5 text-xs font-medium text-secondary-foreground">{section.category}</span>
        )}
      </button>
      <div
        id={contentId}
        role="region"
        aria-label={section.title}
        inert={!open}
        className={cn("grid transition-[grid-template-rows,opacity] duration-200 ease-out", open ? "grid-rows-[1fr] opacity-100" : "grid-rows-[0fr] opacity-0")}
      >
        <div className="overflow-hidden">
          <div className="flex flex-col gap-3 px-4 pt-1 pb-4 pl-10 text-sm text-muted-foreground">
            <Content />
          </div>
        </div>
      </div>
    </li>
  );
}
