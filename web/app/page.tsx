import { DashboardExecutionProgress } from "@/components/dashboard/dashboard-execution-progress";
import { DashboardFlakyTests } from "@/components/dashboard/dashboard-flaky-tests";
import { DashboardHero } from "@/components/dashboard/dashboard-hero";
import { DashboardKanbanOverview } from "@/components/dashboard/dashboard-kanban-overview";
import { DashboardReads } from "@/components/dashboard/dashboard-reads";
import { DashboardStats } from "@/components/dashboard/dashboard-stats";
import { RecentActivity } from "@/components/dashboard/recent-activity";
import { RecentTestSuites } from "@/components/dashboard/recent-test-suites";
import { PageColumn } from "@/components/shell/page-header";

// The columns follow the room the page has, not the window: the sidebar
// takes a good part of a small window.
export default function DashboardPage() {
  return (
    <PageColumn className="@container flex flex-col gap-6">
      <DashboardReads />
      <DashboardHero />
      <DashboardStats />
      <DashboardFlakyTests />
      <div className="grid gap-6 @4xl:grid-cols-2">
        <DashboardExecutionProgress />
        <DashboardKanbanOverview />
      </div>
      <div className="grid items-start gap-6 @3xl:grid-cols-3">
        <RecentTestSuites />
        <RecentActivity />
      </div>
    </PageColumn>
  );
}
