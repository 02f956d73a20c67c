import {
  BookOpenIcon,
  FlaskConicalIcon,
  FolderKanbanIcon,
  LayoutDashboardIcon,
  LibraryIcon,
  PlayCircleIcon,
  SettingsIcon,
  ShieldCheckIcon,
  SparklesIcon,
  WrenchIcon,
  type LucideIcon,
} from "lucide-react";

export interface NavItem {
  label: string;
  href: string;
  icon: LucideIcon;
}

export const WORKSPACE_NAV: readonly NavItem[] = [
  { label: "Dashboard", href: "/", icon: LayoutDashboardIcon },
  { label: "Generate Test Cases", href: "/generate", icon: SparklesIcon },
  { label: "Test Suites", href: "/suites", icon: FlaskConicalIcon },
  { label: "Executions", href: "/executor", icon: PlayCircleIcon },
  { label: "Evidence Vault", href: "/evidence", icon: ShieldCheckIcon },
  { label: "Knowledge Hub", href: "/knowledge", icon: LibraryIcon },
  { label: "Kanban", href: "/kanban", icon: FolderKanbanIcon },
  { label: "Toolbox", href: "/tools", icon: WrenchIcon },
];

export const DOCS_NAV: NavItem = { label: "Docs", href: "/docs", icon: BookOpenIcon };
export const SETTINGS_NAV: NavItem = { label: "Settings", href: "/settings", icon: SettingsIcon };

export const SIDEBAR_COLLAPSED_KEY = "tevarion:sidebar-collapsed";
