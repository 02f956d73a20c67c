import { z } from "zod";

export const EVIDENCE_KINDS = ["image", "video", "document", "other"] as const;
export const evidenceKindSchema = z.enum(EVIDENCE_KINDS);
export type EvidenceKind = z.infer<typeof evidenceKindSchema>;

export const evidenceCaseSchema = z.object({
  id: z.string(),
  name: z.string(),
  notes: z.string(),
  pinned: z.boolean(),
  createdAt: z.string(),
  updatedAt: z.string(),
  deletedAt: z.string().nullable(),
});
export type EvidenceCase = z.infer<typeof evidenceCaseSchema>;

// The item's id is also the key of its bytes in the evidence file store.
export const evidenceItemSchema = z.object({
  id: z.string(),
  caseId: z.string(),
  name: z.string(),
  kind: evidenceKindSchema,
  mimeType: z.string(),
  size: z.number(),
  width: z.number().nullable(),
  height: z.number().nullable(),
  thumbnailDataUrl: z.string().nullable(),
  links: z.array(z.string()),
  createdAt: z.string(),
});
export type EvidenceItem = z.infer<typeof evidenceItemSchema>;
