import {
  AlarmClockIcon,
  BracesIcon,
  BugIcon,
  ClockIcon,
  DatabaseIcon,
  FilePlusIcon,
  FingerprintIcon,
  GitCompareArrowsIcon,
  ImageIcon,
  KeyRoundIcon,
  Minimize2Icon,
  RegexIcon,
  RulerIcon,
  TypeIcon,
  type LucideIcon,
} from "lucide-react";
import type { ComponentType } from "react";
import { TOOL_CATEGORY_INFO, type ToolId, type ToolInfo } from "@/lib/tools/catalog";
import { AlarmTool } from "./alarm-tool";
import { BoundaryValues } from "./boundary-values";
import { BugReportTemplate } from "./bug-report-template";
import { FileGenerator } from "./file-generator";
import { ImageTestDataGenerator } from "./image-test-data";
import { JsonDiff } from "./json-diff";
import { JsonFormatter } from "./json-formatter";
import { JwtDecoder } from "./jwt-decoder";
import { MediaCompressor } from "./media-compressor";
import { LoremIpsumGenerator } from "./lorem-ipsum-generator";
import { RegexTester } from "./regex-tester";
import { TestDataGenerator } from "./test-data-generator";
import { TimestampConverter } from "./timestamp-converter";
import { UuidGenerator } from "./uuid-generator";

export interface ToolEntry extends ToolInfo {
  icon: LucideIcon;
  // Null until the tool is built.
  component: ComponentType | null;
}

const TOOL_PARTS: Record<ToolId, { icon: LucideIcon; component: ComponentType | null }> = {
  "json-formatter": { icon: BracesIcon, component: JsonFormatter },
  "json-diff": { icon: GitCompareArrowsIcon, component: JsonDiff },
  "regex-tester": { icon: RegexIcon, component: RegexTester },
  "jwt-decoder": { icon: KeyRoundIcon, component: JwtDecoder },
  "timestamp-converter": { icon: ClockIcon, component: TimestampConverter },
  "test-data": { icon: DatabaseIcon, component: TestDataGenerator },
  "lorem-ipsum": { icon: TypeIcon, component: LoremIpsumGenerator },
  "image-test-data": { icon: ImageIcon, component: ImageTestDataGenerator },
  "media-compressor": { icon: Minimize2Icon, component: MediaCompressor },
  "file-generator": { icon: FilePlusIcon, component: FileGenerator },
  "boundary-values": { icon: RulerIcon, component: BoundaryValues },
  "uuid-generator": { icon: FingerprintIcon, component: UuidGenerator },
  "bug-report": { icon: BugIcon, component: BugReportTemplate },
  alarm: { icon: AlarmClockIcon, component: AlarmTool },
};

export const TOOL_CATEGORIES: readonly { category: string; tools: readonly ToolEntry[] }[] = TOOL_CATEGORY_INFO.map((group) => ({
  category: group.category,
  tools: group.tools.map((tool) => ({ ...tool, ...TOOL_PARTS[tool.id] })),
}));

export const ALL_TOOLS: readonly ToolEntry[] = TOOL_CATEGORIES.flatMap((group) => group.tools);

export function toolById(id: ToolId): ToolEntry {
  return ALL_TOOLS.find((tool) => tool.id === id) ?? ALL_TOOLS[0];
}
