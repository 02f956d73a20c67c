import type { FakeServer, MultipartPart } from "./tracker-fake-support.mjs";

export interface FakeTrello extends FakeServer {
  state: { lists: Array<{ id: string; name: string }>; cards: unknown[] };
  created: Array<{ id: string; idShort: number; idList: string; name?: string; desc?: string }>;
  attachments: Array<MultipartPart & { cardId: string }>;
}

export function startFakeTrello(options?: {
  apiKey?: string;
  token?: string;
  boardId?: string;
  boardName?: string;
  lists?: Array<{ id: string; name: string }>;
  cards?: unknown[];
}): Promise<FakeTrello>;
