"use client";

import { ChevronDownIcon, ChevronRightIcon, PanelLeftCloseIcon, PanelLeftOpenIcon, PinIcon } from "lucide-react";
import type { KeyboardEvent } from "react";
import { SearchInput } from "@/components/common/search-input";
import { Button } from "@/components/ui/button";
import { groupTools, noToolsMatchText, type ToolId } from "@/lib/tools/catalog";
import { cn } from "@/lib/utils";
import { ALL_TOOLS, TOOL_CATEGORIES, type ToolEntry } from "./tool-catalog";

interface ToolListProps {
  selectedId: ToolId;
  onSelect: (id: ToolId) => void;
  pinnedIds: readonly string[];
  onTogglePin: (id: ToolId) => void;
  search: string;
  onSearch: (text: string) => void;
  folded: ReadonlySet<string>;
  onToggleFold: (category: string) => void;
  onHide: () => void;
  className?: string;
}

export function ToolList({ selectedId, onSelect, pinnedIds, onTogglePin, search, onSearch, folded, onToggleFold, onHide, className }: ToolListProps) {
  const groups = groupTools(TOOL_CATEGORIES, pinnedIds, search);
  const pinned = new Set(pinnedIds);
  return (
    // Narrower in a small window, so the tool beside it keeps room to work in.
    <aside data-slot="tool-list" className={cn("flex w-56 shrink-0 flex-col overflow-hidden rounded-xl border border-border bg-card lg:w-72", className)}>
      <div className="flex items-center gap-1.5 border-b border-border p-2">
        <SearchInput containerClassName="min-w-0 flex-1" placeholder="Search tools..." aria-label="Search tools" value={search} onChange={onSearch} />
        <Button variant="ghost" size="icon-sm" title="Hide sidebar" aria-label="Hide sidebar" onClick={onHide}>
          <PanelLeftCloseIcon />
        </Button>
      </div>
      <div className="min-h-0 flex-1 overflow-y-auto p-2">
        {groups.length === 0 && <p className="px-2 py-6 text-center text-sm text-muted-foreground">{noToolsMatchText(search)}</p>}
        {groups.map((group) => {
          const open = !folded.has(group.category);
          return (
            <section key={group.category} data-slot="tool-group" aria-label={group.category} className="mb-2 last:mb-0">
              <button
                type="button"
                aria-expanded={open}
                onClick={() => onToggleFold(group.category)}
                className="flex w-full items-center gap-1 rounded-md px-2 py-1 text-[11px] font-semibold tracking-wider text-muted-foreground uppercase hover:text-foreground"
              >
                {open ? <ChevronDownIcon className="size-3.5" aria-hidden="true" /> : <ChevronRightIcon className="size-3.5" aria-hidden="true" />}
                {group.category}
              </button>
              {open && (
                <ul className="mt-0.5 flex flex-col gap-0.5">
                  {group.tools.map((tool) => (
                    <li key={tool.id}>
                      <ToolRow
                        tool={tool}
                        selected={tool.id === selectedId}
                        pinned={pinned.has(tool.id)}
                        onSelect={() => onSelect(tool.id)}
                        onTogglePin={() => onTogglePin(tool.id)}
                      />
                    </li>
                  ))}
                </ul>
              )}
            </section>
          );
        })}
      </div>
    </aside>
  );
}

function ToolRow({ tool, selected, pinned, onSelect, onTogglePin }: { tool: ToolEntry; selected: boolean; pinned: boolean; onSelect: () => void; onTogglePin: () => void }) {
  const Icon = tool.icon;
  function onKeyDown(event: KeyboardEvent<HTMLDivElement>) {
    if (event.target !== event.currentTarget) return;
    if (event.key === "Enter" || event.key === " ") {
      event.preventDefault();
      onSelect();
    }
  }
  // The row holds the pin button, and a button cannot hold another one.
  return (
    <div
      role="button"
      tabIndex={0}
      data-slot="tool-row"
      data-tool-id={tool.id}
      aria-current={selected || undefined}
      onClick={onSelect}
      onKeyDown={onKeyDown}
      className={cn(
        "group flex w-full cursor-pointer items-center gap-2.5 rounded-md px-2 py-1.5 text-left outline-none transition-colors hover:bg-accent focus-visible:ring-2 focus-visible:ring-ring",
        selected && "bg-primary/10 text-primary hover:bg-primary/15",
      )}
    >
      <Icon className={cn("size-4 shrink-0", selected ? "text-primary" : "text-muted-foreground")} aria-hidden="true" />
      <span className="flex min-w-0 flex-1 flex-col">
        <span className="truncate text-sm font-medium" title={tool.name}>
          {tool.name}
        </span>
        <span className={cn("truncate text-xs", selected ? "text-primary/80" : "text-muted-foreground")} title={tool.description}>
          {tool.description}
        </span>
      </span>
      <button
        type="button"
        title={pinned ? "Unpin" : "Pin to top"}
        aria-label={pinned ? `Unpin ${tool.name}` : `Pin ${tool.name} to top`}
        aria-pressed={pinned}
        onClick={(event) => {
          event.stopPropagation();
          onTogglePin();
        }}
        onKeyDown={(event) => event.stopPropagation()}
        className={cn(
          "flex size-6 shrink-0 items-center justify-center rounded-sm text-muted-foreground transition-opacity hover:text-foreground focus-visible:opacity-100",
          pinned ? "text-tint-amber hover:text-warning" : "opacity-0 group-hover:opacity-100 group-focus-visible:opacity-100",
        )}
      >
        <PinIcon className={cn("size-3.5", pinned && "fill-tint-amber")} aria-hidden="true" />
      </button>
    </div>
  );
}

export function ToolRail({
  selectedId,
  onSelect,
  onShow,
  className,
}: {
  selectedId: ToolId;
  onSelect: (id: ToolId) => void;
  onShow: () => void;
  className?: string;
}) {
  return (
    <nav
      data-slot="tool-rail"
      aria-label="Tools"
      className={cn("flex w-12 shrink-0 flex-col items-center gap-1 overflow-y-auto rounded-xl border border-border bg-card py-2", className)}
    >
      <Button variant="ghost" size="icon-sm" title="Show sidebar" aria-label="Show sidebar" onClick={onShow}>
        <PanelLeftOpenIcon />
      </Button>
      <hr className="my-1 w-6 border-border" />
      {ALL_TOOLS.map((tool) => {
        const Icon = tool.icon;
        const selected = tool.id === selectedId;
        return (
          <Button
            key={tool.id}
            variant="ghost"
            size="icon-sm"
            title={tool.name}
            aria-label={tool.name}
            aria-current={selected || undefined}
            onClick={() => onSelect(tool.id)}
            className={cn("shrink-0", selected && "bg-primary/10 text-primary hover:bg-primary/15 hover:text-primary")}
          >
            <Icon />
          </Button>
        );
      })}
    </nav>
  );
}
