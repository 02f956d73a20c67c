import { FileIcon, FileTextIcon, ImageIcon, VideoIcon } from "lucide-react";
import type { EvidenceItem, EvidenceKind } from "@/lib/types/evidence";
import { cn } from "@/lib/utils";
import { shownThumbnail } from "@/lib/evidence/media";

const ICONS: Record<EvidenceKind, typeof FileIcon> = {
  image: ImageIcon,
  video: VideoIcon,
  document: FileTextIcon,
  other: FileIcon,
};

export function KindIcon({ kind, className }: { kind: EvidenceKind; className?: string }) {
  const Icon = ICONS[kind];
  return <Icon aria-hidden className={className} />;
}

// The item's thumbnail, or its kind's icon on a plain square.
export function ItemThumbnail({
  item,
  className,
  fallback,
}: {
  item: Pick<EvidenceItem, "kind" | "thumbnailDataUrl">;
  className?: string;
  fallback?: EvidenceKind;
}) {
  const thumbnail = shownThumbnail(item.thumbnailDataUrl);
  if (thumbnail) {
    return <img src={thumbnail} alt="" data-slot="item-thumbnail" className={cn("shrink-0 rounded object-cover", className)} />;
  }
  return (
    <span data-slot="item-icon" className={cn("flex shrink-0 items-center justify-center rounded bg-muted text-muted-foreground", className)}>
      <KindIcon kind={fallback ?? item.kind} className="size-1/2" />
    </span>
  );
}
