"use client";

import { ImageIcon, VideoIcon } from "lucide-react";
import { useState } from "react";
import { Button } from "@/components/ui/button";
import { needsCompressorAttention, videoCompressSessionStore } from "@/lib/tools/video-compress-session";
import { ImageMode } from "./image-compress-mode";
import { VideoMode } from "./video-compress-mode";

type Mode = "image" | "video";

export function MediaCompressor() {
  const [mode, setMode] = useState<Mode>(() => (needsCompressorAttention(videoCompressSessionStore.getSnapshot()) ? "video" : "image"));
  return (
    <div className="flex flex-col gap-4">
      <div role="group" aria-label="Mode" className="flex gap-1.5">
        {(
          [
            ["image", "Image", ImageIcon],
            ["video", "Video", VideoIcon],
          ] as const
        ).map(([id, label, Icon]) => (
          <Button key={id} size="sm" variant={mode === id ? "default" : "outline"} aria-pressed={mode === id} onClick={() => setMode(id)}>
            <Icon />
            {label}
          </Button>
        ))}
      </div>
      {mode === "image" ? <ImageMode /> : <VideoMode />}
    </div>
  );
}
