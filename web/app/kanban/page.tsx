import { KanbanBoard } from "@/components/kanban/kanban-board";

export default function KanbanPage() {
  return <KanbanBoard />;
}
