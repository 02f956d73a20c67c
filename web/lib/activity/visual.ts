import {
  ActivityIcon,
  ArrowRightLeftIcon,
  CopyIcon,
  DownloadIcon,
  PencilIcon,
  RotateCcwIcon,
  SparklesIcon,
  Trash2Icon,
  type LucideIcon,
} from "lucide-react";

export type ActivityTone = "primary" | "info" | "destructive" | "muted";

export interface ActivityVisual {
  icon: LucideIcon;
  // The badge's background and icon colour.
  className: string;
}

export const ACTIVITY_TONE_CLASSES: Readonly<Record<ActivityTone, string>> = {
  primary: "bg-primary/10 text-primary",
  info: "bg-info-tint/10 text-info",
  destructive: "bg-destructive/10 text-destructive",
  muted: "bg-muted text-muted-foreground",
};

interface Rule {
  matches: (message: string) => boolean;
  icon: LucideIcon;
  tone: ActivityTone;
}

const startsWithAny =
  (...prefixes: string[]) =>
  (message: string) =>
    prefixes.some((prefix) => message.startsWith(prefix));

// First match wins, and the order matters: a move to the Recycle Bin is a
// deletion, so only moves between Kanban columns reach the arrows.
const RULES: readonly Rule[] = [
  { matches: startsWithAny("Generated", "Created"), icon: SparklesIcon, tone: "primary" },
  { matches: startsWithAny("Exported"), icon: DownloadIcon, tone: "info" },
  { matches: startsWithAny("Duplicated"), icon: CopyIcon, tone: "muted" },
  {
    matches: (message) => startsWithAny("Permanently deleted", "Deleted", "Archived")(message) || message.includes("to Recycle Bin"),
    icon: Trash2Icon,
    tone: "destructive",
  },
  { matches: startsWithAny("Restored"), icon: RotateCcwIcon, tone: "info" },
  { matches: startsWithAny("Moved"), icon: ArrowRightLeftIcon, tone: "info" },
  { matches: startsWithAny("Added", "Updated", "Renamed"), icon: PencilIcon, tone: "muted" },
];

const FALLBACK: Omit<Rule, "matches"> = { icon: ActivityIcon, tone: "muted" };

export function getActivityVisual(message: string): ActivityVisual {
  const { icon, tone } = RULES.find((rule) => rule.matches(message)) ?? FALLBACK;
  return { icon, className: ACTIVITY_TONE_CLASSES[tone] };
}
