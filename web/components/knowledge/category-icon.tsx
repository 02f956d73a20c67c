import {
  BookOpenIcon,
  BotIcon,
  BugIcon,
  ClipboardListIcon,
  CloudIcon,
  Code2Icon,
  DatabaseIcon,
  FileCheckIcon,
  FileTextIcon,
  FolderIcon,
  GlobeIcon,
  LayersIcon,
  LibraryIcon,
  LightbulbIcon,
  NotebookPenIcon,
  RocketIcon,
  SearchIcon,
  SendIcon,
  SettingsIcon,
  ShieldCheckIcon,
  TagIcon,
  TestTubeIcon,
  WrenchIcon,
  type LucideIcon,
} from "lucide-react";
import { CATEGORY_COLOR_CLASSES, isCategoryColor, type CategoryIconName } from "@/lib/knowledge/constants";
import { cn } from "@/lib/utils";

// Stored names map to the icons explicitly, so a renamed icon in the icon set
// breaks the build rather than a category.
export const CATEGORY_ICON_COMPONENTS: Record<CategoryIconName, LucideIcon> = {
  BookOpen: BookOpenIcon,
  ClipboardList: ClipboardListIcon,
  FileText: FileTextIcon,
  Globe: GlobeIcon,
  Database: DatabaseIcon,
  Settings: SettingsIcon,
  Rocket: RocketIcon,
  Bug: BugIcon,
  Wrench: WrenchIcon,
  Bot: BotIcon,
  TestTube: TestTubeIcon,
  Send: SendIcon,
  FileCheck: FileCheckIcon,
  NotebookPen: NotebookPenIcon,
  Lightbulb: LightbulbIcon,
  Library: LibraryIcon,
  Folder: FolderIcon,
  Code2: Code2Icon,
  Cloud: CloudIcon,
  ShieldCheck: ShieldCheckIcon,
  Layers: LayersIcon,
  Tag: TagIcon,
  Search: SearchIcon,
};

export function categoryIconFor(icon: string): LucideIcon {
  return Object.hasOwn(CATEGORY_ICON_COMPONENTS, icon) ? CATEGORY_ICON_COMPONENTS[icon as CategoryIconName] : FolderIcon;
}

export function categoryTextClass(color: string): string {
  return isCategoryColor(color) ? CATEGORY_COLOR_CLASSES[color].text : "text-muted-foreground";
}

// An unknown icon name is drawn as a folder.
export function CategoryIcon({ icon, color, className }: { icon: string; color: string; className?: string }) {
  const Icon = categoryIconFor(icon);
  return <Icon aria-hidden className={cn("size-4 shrink-0", categoryTextClass(color), className)} />;
}
