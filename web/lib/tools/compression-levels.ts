// Shared by the image and video modes of the Media Compressor.
export type CompressionLevelId = "small" | "medium" | "high";

export interface CompressionLevel {
  id: CompressionLevelId;
  label: string;
  description: string;
  crf: number;
  maxWidth: number;
  audioBitrate: string;
}

export const COMPRESSION_LEVELS: readonly CompressionLevel[] = [
  { id: "small", label: "Max Compression", description: "Smallest file, most quality loss", crf: 32, maxWidth: 854, audioBitrate: "96k" },
  { id: "medium", label: "Balanced", description: "Balanced size and quality", crf: 27, maxWidth: 1280, audioBitrate: "128k" },
  { id: "high", label: "Best Quality", description: "Least compression, largest of the three", crf: 22, maxWidth: 1920, audioBitrate: "160k" },
];

export const DEFAULT_COMPRESSION_LEVEL: CompressionLevelId = "small";
