import { z } from "zod";
import { invoke, listen, type Unlisten } from "./bridge";

const WINDOW_LABEL = "main";
export const RESIZE_EVENT = "tevarion://resize";

export async function minimize(): Promise<void> {
  await invoke("plugin:window|minimize", { label: WINDOW_LABEL });
}

export async function toggleMaximize(): Promise<void> {
  await invoke("plugin:window|toggle_maximize", { label: WINDOW_LABEL });
}

export async function close(): Promise<void> {
  await invoke("plugin:window|close", { label: WINDOW_LABEL });
}

// No answer counts as not maximized.
export async function isMaximized(): Promise<boolean> {
  return (await invoke("plugin:window|is_maximized", { label: WINDOW_LABEL }, { reply: z.boolean().nullable() })) === true;
}

export function onResized(handler: () => void): Promise<Unlisten> {
  return listen(RESIZE_EVENT, () => handler());
}
