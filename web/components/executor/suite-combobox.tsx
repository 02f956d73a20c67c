"use client";

import { CheckIcon, StarIcon } from "lucide-react";
import { useId, useMemo, useState, type KeyboardEvent, type Ref } from "react";
import { Input } from "@/components/ui/input";
import { formatDate } from "@/lib/format";
import {
  lastExecutedAt,
  readFavoriteSuiteIds,
  readRecentSuiteIds,
  suiteOptionGroups,
  suiteOptionRows,
  toggleFavoriteSuite,
  type PickableSuite,
} from "@/lib/executions/suite-picks";
import type { ExecutionRunSummary } from "@/lib/types/execution";
import { cn } from "@/lib/utils";

export interface SuiteComboboxProps {
  suites: PickableSuite[];
  executionRuns: ExecutionRunSummary[];
  chosen: PickableSuite | null;
  onChosenChange: (suite: PickableSuite | null) => void;
  inputRef?: Ref<HTMLInputElement>;
  id?: string;
}

// A search box over the live suites with Favorites and Recent groups. Mounted
// afresh each time its dialog opens.
export function SuiteCombobox({ suites, executionRuns, chosen, onChosenChange, inputRef, id }: SuiteComboboxProps) {
  const listId = useId();
  const [search, setSearch] = useState(chosen?.featureName ?? "");
  const [open, setOpen] = useState(chosen === null);
  const [highlight, setHighlight] = useState(0);
  const [favorites, setFavorites] = useState(readFavoriteSuiteIds);
  const [recents] = useState(readRecentSuiteIds);

  const groups = useMemo(() => suiteOptionGroups(suites, favorites, recents, search), [suites, favorites, recents, search]);
  const rows = useMemo(() => suiteOptionRows(groups), [groups]);
  const shownHighlight = Math.min(highlight, rows.length - 1);

  const restoreText = () => setSearch(chosen?.featureName ?? "");
  const choose = (suite: PickableSuite) => {
    onChosenChange(suite);
    setSearch(suite.featureName);
    setOpen(false);
  };

  const onKeyDown = (event: KeyboardEvent<HTMLInputElement>) => {
    if (event.key === "Enter") event.preventDefault();
    if (rows.length === 0) return;
    switch (event.key) {
      case "Escape":
        if (!open) return;
        // The list closes, not the dialog.
        event.preventDefault();
        event.stopPropagation();
        event.nativeEvent.stopPropagation();
        setOpen(false);
        restoreText();
        return;
      case "ArrowDown":
        event.preventDefault();
        setOpen(true);
        setHighlight(Math.min(shownHighlight + 1, rows.length - 1));
        return;
      case "ArrowUp":
        event.preventDefault();
        setHighlight(Math.max(shownHighlight - 1, 0));
        return;
      case "Enter":
        if (open && shownHighlight >= 0) choose(rows[shownHighlight]);
        return;
    }
  };

  const optionId = (index: number) => `${listId}-option-${index}`;
  let index = 0;
  const renderRows = (list: PickableSuite[]) =>
    list.map((suite) => {
      const at = index++;
      return (
        <SuiteOption
          key={suite.id}
          id={optionId(at)}
          suite={suite}
          chosen={chosen?.id === suite.id}
          highlighted={at === shownHighlight}
          favorite={favorites.includes(suite.id)}
          lastExecuted={lastExecutedAt(executionRuns, suite.id)}
          onPoint={() => setHighlight(at)}
          onChoose={() => choose(suite)}
          onToggleFavorite={() => {
            toggleFavoriteSuite(suite.id);
            setFavorites(readFavoriteSuiteIds());
          }}
        />
      );
    });
  const grouped = groups.favorites.length > 0 || groups.recent.length > 0;

  return (
    <div data-slot="suite-combobox" className="relative">
      <Input
        ref={inputRef}
        id={id}
        role="combobox"
        aria-expanded={open}
        aria-controls={listId}
        aria-autocomplete="list"
        aria-activedescendant={open && rows.length > 0 ? optionId(shownHighlight) : undefined}
        placeholder="Search suites..."
        autoComplete="off"
        value={search}
        onChange={(event) => {
          setSearch(event.currentTarget.value);
          onChosenChange(null);
          setOpen(true);
          setHighlight(0);
        }}
        onFocus={(event) => {
          setOpen(true);
          event.currentTarget.select();
        }}
        onBlur={() => {
          setOpen(false);
          restoreText();
        }}
        onKeyDown={onKeyDown}
      />
      {open && (
        <div
          id={listId}
          role="listbox"
          aria-label="Test suites"
          // Over the fields below, so the dialog keeps its height.
          className="absolute top-full right-0 left-0 z-10 mt-1 max-h-60 overflow-y-auto rounded-md border border-border bg-popover p-1 text-popover-foreground shadow-md"
        >
          {rows.length === 0 ? (
            <p className="px-2 py-3 text-center text-sm text-muted-foreground">No suites match your search.</p>
          ) : (
            <>
              {groups.favorites.length > 0 && <GroupHeading>Favorites</GroupHeading>}
              {renderRows(groups.favorites)}
              {groups.recent.length > 0 && <GroupHeading>Recent</GroupHeading>}
              {renderRows(groups.recent)}
              {grouped && groups.others.length > 0 && <div role="separator" className="-mx-1 my-1 h-px bg-border" />}
              {renderRows(groups.others)}
            </>
          )}
        </div>
      )}
    </div>
  );
}

function GroupHeading({ children }: { children: string }) {
  return (
    <div role="presentation" className="px-2 pt-1.5 pb-1 text-xs font-medium text-muted-foreground">
      {children}
    </div>
  );
}

function SuiteOption({
  id,
  suite,
  chosen,
  highlighted,
  favorite,
  lastExecuted,
  onPoint,
  onChoose,
  onToggleFavorite,
}: {
  id: string;
  suite: PickableSuite;
  chosen: boolean;
  highlighted: boolean;
  favorite: boolean;
  lastExecuted: string | null;
  onPoint: () => void;
  onChoose: () => void;
  onToggleFavorite: () => void;
}) {
  return (
    <div
      id={id}
      role="option"
      aria-selected={chosen}
      data-highlighted={highlighted || undefined}
      // The box keeps the focus, so the list stays open until the choice.
      onMouseDown={(event) => event.preventDefault()}
      onMouseEnter={onPoint}
      onClick={onChoose}
      className={cn(
        "flex cursor-default items-center gap-2 rounded-sm px-2 py-1.5 text-sm select-none",
        highlighted && "bg-accent text-accent-foreground",
      )}
    >
      <CheckIcon aria-hidden className={cn("size-4 shrink-0", chosen ? "opacity-100" : "opacity-0")} />
      <div className="min-w-0 flex-1">
        <p className="truncate font-medium">{suite.featureName}</p>
        <p className="truncate text-xs text-muted-foreground">
          {lastExecuted ? `Last executed ${formatDate(lastExecuted)}` : "Never executed"}
        </p>
      </div>
      <button
        type="button"
        tabIndex={-1}
        title={favorite ? "Unfavorite" : "Favorite"}
        aria-label={favorite ? "Unfavorite" : "Favorite"}
        aria-pressed={favorite}
        onClick={(event) => {
          event.stopPropagation();
          onToggleFavorite();
        }}
        className="flex size-7 shrink-0 items-center justify-center rounded-sm text-muted-foreground hover:text-foreground"
      >
        <StarIcon aria-hidden className={cn("size-4", favorite && "fill-warning text-warning")} />
      </button>
    </div>
  );
}
