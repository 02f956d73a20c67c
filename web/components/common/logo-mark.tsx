import { cn } from "@/lib/utils";

export function LogoMark({ className }: { className?: string }) {
  return (
    <svg viewBox="0 0 40 40" aria-hidden="true" focusable="false" data-slot="logo-mark" className={cn("size-8 shrink-0", className)}>
      <circle cx="20" cy="20" r="15" fill="currentColor" />
      <rect x="25.3" y="25.3" width="9" height="9" rx="1" transform="rotate(45 29.8 29.8)" className="fill-logo-accent" />
      <circle cx="20" cy="20" r="8" className="fill-background" />
    </svg>
  );
}
