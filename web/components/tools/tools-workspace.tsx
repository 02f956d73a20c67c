"use client";

import { useEffect, useRef, useState } from "react";
import { PageHeader } from "@/components/shell/page-header";
import { DEFAULT_TOOL_ID, type ToolId } from "@/lib/tools/catalog";
import { pinnedToolsStore, usePinnedTools } from "@/lib/tools/pinned-tools-store";
import { needsCompressorAttention, videoCompressSessionStore } from "@/lib/tools/video-compress-session";
import { useRevealNewResult } from "./reveal-result";
import { toolById } from "./tool-catalog";
import { ToolList, ToolRail } from "./tool-list";

const openingToolId = (): ToolId => (needsCompressorAttention(videoCompressSessionStore.getSnapshot()) ? "media-compressor" : DEFAULT_TOOL_ID);

export function ToolsWorkspace() {
  const pinnedIds = usePinnedTools();
  const [selectedId, setSelectedId] = useState<ToolId>(openingToolId);
  // "auto" folds the list to its rail where the tool beside it would be too
  // narrow to work in; a click on hide or show settles it either way.
  const [listShown, setListShown] = useState<"auto" | "shown" | "hidden">("auto");
  const [search, setSearch] = useState("");
  const [folded, setFolded] = useState<ReadonlySet<string>>(() => new Set());

  const panelRef = useRef<HTMLElement>(null);

  useEffect(() => pinnedToolsStore.load(), []);
  useRevealNewResult(panelRef);

  const tool = toolById(selectedId);
  const Icon = tool.icon;
  const Tool = tool.component;

  function toggleFold(category: string) {
    setFolded((current) => {
      const next = new Set(current);
      if (!next.delete(category)) next.add(category);
      return next;
    });
  }

  return (
    <div data-slot="tools-workspace" className="flex h-[calc(100vh-120px)] min-h-0 flex-col gap-4">
      <div>
        <PageHeader title="Toolbox" />
        <p className="mt-1 text-sm text-muted-foreground">Everyday QA utilities. Everything runs locally, nothing leaves your machine.</p>
      </div>
      <div className="@container/tools flex min-h-0 flex-1 gap-4">
        {listShown !== "hidden" && (
          <ToolList
            className={listShown === "auto" ? "hidden @2xl/tools:flex" : undefined}
            selectedId={selectedId}
            onSelect={setSelectedId}
            pinnedIds={pinnedIds}
            onTogglePin={pinnedToolsStore.toggle}
            search={search}
            onSearch={setSearch}
            folded={folded}
            onToggleFold={toggleFold}
            onHide={() => setListShown("hidden")}
          />
        )}
        {listShown !== "shown" && (
          <ToolRail
            className={listShown === "auto" ? "@2xl/tools:hidden" : undefined}
            selectedId={selectedId}
            onSelect={setSelectedId}
            onShow={() => setListShown("shown")}
          />
        )}
        <section
          ref={panelRef}
          data-slot="tool-panel"
          aria-labelledby="tool-panel-title"
          className="@container min-w-0 flex-1 overflow-y-auto rounded-xl border border-border bg-card p-4 @md:p-5"
        >
          <h2 id="tool-panel-title" className="mb-4 flex items-center gap-2 text-lg font-semibold">
            <Icon className="size-5 text-primary" aria-hidden="true" />
            {tool.name}
          </h2>
          {/* A new key per tool: the one left behind takes its inputs and results with it. */}
          {Tool ? <Tool key={tool.id} /> : <p className="text-sm text-muted-foreground">This tool is not available yet.</p>}
        </section>
      </div>
    </div>
  );
}
