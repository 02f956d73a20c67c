import { errorText } from "@/lib/evidence/actions";
import { reportFailedWrite } from "@/lib/stores/failed-write";
import { createStore } from "@/lib/stores/store";
import { toast } from "@/lib/toast";
import { cardSearchTexts, getKanbanCards, saveKanbanCards, splitExpired, type KanbanCard } from "./cards";
import { removeAttachmentFiles } from "./files";

// Null while no one watches: each page that shows the board reads it afresh
// when it opens, as another window may have changed it meanwhile.
export const kanbanStore = createStore<KanbanCard[] | null>(null, {
  whileObserved: () => {
    loadKanban();
    return () => kanbanStore.set(null);
  },
});

export const getKanbanSnapshot = () => kanbanStore.get();
export const getServerKanbanSnapshot = () => null;

// Cards binned for longer than the retention leave the board at once; their
// files are deleted behind it.
export function loadKanban(now = Date.now()): KanbanCard[] {
  const { kept, expired } = splitExpired(getKanbanCards(), now);
  cardSearchTexts.prepare(kept);
  if (expired.length === 0) {
    kanbanStore.set(kept);
    return kept;
  }
  commitKanban(kept);
  for (const card of expired) {
    removeAttachmentFiles(card.attachments).catch((error) => toast.error(`Couldn't delete the files of "${card.title}": ${errorText(error)}`));
  }
  return kept;
}

// Work that ends after the page closed (a file deletion) still changes the
// board as stored, never an empty one.
export function currentKanbanCards(): KanbanCard[] {
  return kanbanStore.get() ?? getKanbanCards();
}

// Every change writes the whole board back at once. A write the browser
// refuses is reported, and the board shows what is stored again.
export function commitKanban(next: KanbanCard[]): boolean {
  kanbanStore.set(next);
  try {
    saveKanbanCards(next);
    return true;
  } catch (error) {
    reportFailedWrite(error);
    kanbanStore.set(getKanbanCards());
    return false;
  }
}

export function changeKanbanCard(id: string, update: (card: KanbanCard) => KanbanCard): boolean {
  return commitKanban(currentKanbanCards().map((card) => (card.id === id ? update(card) : card)));
}

export function addKanbanCard(card: KanbanCard): boolean {
  return commitKanban([...currentKanbanCards(), card]);
}

// Bytes first: a card whose files cannot be deleted stays in the bin.
export async function deleteKanbanCardForever(card: KanbanCard): Promise<boolean> {
  try {
    await removeAttachmentFiles(card.attachments);
  } catch (error) {
    toast.error(`Couldn't delete "${card.title}": ${errorText(error)}`);
    return false;
  }
  return commitKanban(currentKanbanCards().filter((entry) => entry.id !== card.id));
}
