import { BotIcon, CpuIcon, GemIcon, SparklesIcon, type LucideIcon } from "lucide-react";
import type { AiProviderId } from "@/lib/settings/settings";
import { cn } from "@/lib/utils";

const ICONS: Record<AiProviderId, LucideIcon> = {
  anthropic: SparklesIcon,
  openai: BotIcon,
  gemini: GemIcon,
  ollama: CpuIcon,
};

export function ProviderIcon({ provider, className }: { provider: AiProviderId; className?: string }) {
  const Icon = ICONS[provider];
  return <Icon aria-hidden="true" className={cn("size-4 shrink-0", className)} />;
}
