import { toast as sonnerToast, type ExternalToast } from "sonner";

export const TOAST_DURATIONS = {
  success: 3_000,
  info: 4_000,
  warning: 5_000,
  error: 6_000,
} as const;

export const TOAST_DEFAULT_DURATION = 4_000;

type Kind = keyof typeof TOAST_DURATIONS;
type Message = Parameters<typeof sonnerToast.success>[0];

function typed(kind: Kind) {
  return (message: Message, options?: ExternalToast) =>
    sonnerToast[kind](message, { ...options, duration: options?.duration ?? TOAST_DURATIONS[kind] });
}

// A plain call keeps the toast host's default; dismiss, loading, promise and
// the rest pass through unchanged.
export const toast = Object.assign((message: Message, options?: ExternalToast) => sonnerToast(message, options), {
  ...sonnerToast,
  success: typed("success"),
  info: typed("info"),
  warning: typed("warning"),
  error: typed("error"),
});
