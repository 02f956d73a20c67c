"use client";

import { Cell, Pie, PieChart } from "recharts";
import type { KanbanSlice } from "@/lib/dashboard/kanban-overview";
import { DONUT_SIZE } from "./donut-size";

// Loaded on demand, so the chart library stays out of the dashboard's first
// bundle. Empty columns get no slice (they would only leave a gap).
export function KanbanDonut({ slices, colors }: { slices: readonly KanbanSlice[]; colors: Readonly<Record<string, string>> }) {
  const shown = slices.filter((slice) => slice.value > 0);
  return (
    <PieChart width={DONUT_SIZE} height={DONUT_SIZE} data-slot="kanban-donut">
      <Pie
        data={shown}
        dataKey="value"
        nameKey="name"
        innerRadius="70%"
        outerRadius="100%"
        paddingAngle={shown.length > 1 ? 2 : 0}
        startAngle={90}
        endAngle={-270}
        stroke="var(--card)"
        strokeWidth={2}
        isAnimationActive={false}
      >
        {shown.map((slice) => (
          <Cell key={slice.id} fill={colors[slice.id]} />
        ))}
      </Pie>
    </PieChart>
  );
}
