import { invoke, listen, type Unlisten } from "./bridge";

const WINDOW_LABEL = "main";
export const RESIZE_EVENT = "tevarion://resize";

export function minimize(): Promise<void> {
  return invoke("plugin:window|minimize", { label: WINDOW_LABEL });
}

export function toggleMaximize(): Promise<void> {
  return invoke("plugin:window|toggle_maximize", { label: WINDOW_LABEL });
}

export function close(): Promise<void> {
  return invoke("plugin:window|close", { label: WINDOW_LABEL });
}

export async function isMaximized(): Promise<boolean> {
  return (await invoke<boolean>("plugin:window|is_maximized", { label: WINDOW_LABEL })) === true;
}

export function onResized(handler: () => void): Promise<Unlisten> {
  return listen(RESIZE_EVENT, () => handler());
}
