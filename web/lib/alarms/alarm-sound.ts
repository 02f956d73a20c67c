// The two-tone alarm beep, played on a Web Audio context.

export const BEEP_REPEAT_MS = 700;
const BEEP_GAIN = 0.35;
// [frequency in Hz, start, stop] in seconds from the moment the beep is played.
const BEEP_TONES: readonly (readonly [number, number, number])[] = [
  [880, 0, 0.3],
  [659, 0.35, 0.65],
];

export function playBeep(context: AudioContext): void {
  const start = context.currentTime;
  const gain = context.createGain();
  gain.gain.value = BEEP_GAIN;
  gain.connect(context.destination);
  for (const [frequency, from, to] of BEEP_TONES) {
    const oscillator = context.createOscillator();
    oscillator.type = "square";
    oscillator.frequency.value = frequency;
    oscillator.connect(gain);
    oscillator.start(start + from);
    oscillator.stop(start + to);
  }
}

export interface AlarmSound {
  stop(): void;
}

type AudioContextConstructor = new () => AudioContext;

function audioContextConstructor(): AudioContextConstructor | undefined {
  const scope = globalThis as typeof globalThis & { webkitAudioContext?: AudioContextConstructor };
  return scope.AudioContext ?? scope.webkitAudioContext;
}

// Beeps at once and then every 700 ms until stopped. Without Web Audio the
// alarm is silent; the overlay still shows.
export function startAlarmSound(): AlarmSound {
  const Context = audioContextConstructor();
  let context: AudioContext | null = null;
  try {
    context = Context ? new Context() : null;
  } catch {
    context = null;
  }
  if (!context) return { stop() {} };
  const audio = context;
  // A context made outside a click may start suspended. Where the engine holds
  // it back for good, resume() never settles, so it is never awaited.
  if (audio.state === "suspended") audio.resume().catch(() => {});
  const beep = () => {
    try {
      playBeep(audio);
    } catch {
      // A context the engine closed plays nothing; the overlay still shows.
    }
  };
  beep();
  const repeat = setInterval(beep, BEEP_REPEAT_MS);
  return {
    stop() {
      clearInterval(repeat);
      audio.close().catch(() => {});
    },
  };
}
