// Writes the text of JSON.stringify(object, null, 2) in pieces, so a backup of
// hundreds of megabytes is never one string and never one long task. The
// object's list members are written one element at a time and may be async
// iterables, so large elements can be produced only when they are written.

export type JsonMember = unknown | AsyncIterable<unknown>;

function isAsyncIterable(value: unknown): value is AsyncIterable<unknown> {
  return typeof value === "object" && value !== null && Symbol.asyncIterator in value;
}

// A value at `depth` levels of two spaces: stringify breaks lines only
// between tokens (line breaks inside strings are escaped), so indenting every
// line break gives the nested form.
function nested(value: unknown, depth: number): string | undefined {
  const text = JSON.stringify(value, null, 2) as string | undefined;
  return text === undefined ? undefined : text.replaceAll("\n", "\n" + "  ".repeat(depth));
}

async function* elements(list: Iterable<unknown> | AsyncIterable<unknown>): AsyncGenerator<string> {
  let first = true;
  for await (const element of list) {
    // In a list, what stringify cannot write becomes null.
    const text = nested(element, 2) ?? "null";
    yield (first ? "[\n    " : ",\n    ") + text;
    first = false;
  }
  yield first ? "[]" : "\n  ]";
}

export async function* jsonObjectPieces(members: Record<string, JsonMember>): AsyncGenerator<string> {
  let first = true;
  for (const [key, value] of Object.entries(members)) {
    const head = (first ? "{\n  " : ",\n  ") + JSON.stringify(key) + ": ";
    if (Array.isArray(value) || isAsyncIterable(value)) {
      first = false;
      let opened = false;
      for await (const piece of elements(value)) {
        yield opened ? piece : head + piece;
        opened = true;
      }
      continue;
    }
    // What stringify cannot write (undefined, a function) is left out of an object.
    const text = nested(value, 1);
    if (text === undefined) continue;
    first = false;
    yield head + text;
  }
  yield first ? "{}" : "\n}";
}

// Lets the page paint and take input between steps of a long operation.
export function yieldToPage(): Promise<void> {
  return new Promise((resolve) => setTimeout(resolve, 0));
}

const SLICE_MS = 12;

// The pieces as UTF-8 chunks of about `chunkChars` characters (a larger piece
// is a chunk of its own), giving the page a turn whenever a slice of work has
// run for a few milliseconds.
export async function* utf8Chunks(pieces: AsyncIterable<string>, chunkChars = 4 << 20): AsyncGenerator<Uint8Array<ArrayBuffer>> {
  const encoder = new TextEncoder();
  let pending: string[] = [];
  let size = 0;
  let sliceStart = performance.now();
  for await (const piece of pieces) {
    pending.push(piece);
    size += piece.length;
    if (size >= chunkChars) {
      yield encoder.encode(pending.join(""));
      pending = [];
      size = 0;
    }
    if (performance.now() - sliceStart > SLICE_MS) {
      await yieldToPage();
      sliceStart = performance.now();
    }
  }
  if (size > 0) yield encoder.encode(pending.join(""));
}
