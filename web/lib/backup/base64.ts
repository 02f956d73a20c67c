// Standard Base64 with padding. Large files go through in slices so no
// argument list or intermediate string grows with the file.
const SLICE = 0x8000 * 3;

type WithBase64 = Uint8Array & { toBase64?: () => string };

export function bytesToBase64(bytes: Uint8Array): string {
  const native = (bytes as WithBase64).toBase64;
  if (typeof native === "function") return native.call(bytes);
  const parts: string[] = [];
  for (let start = 0; start < bytes.length; start += SLICE) {
    parts.push(btoa(String.fromCharCode(...bytes.subarray(start, start + SLICE))));
  }
  return parts.join("");
}

// Refuses anything but the strict alphabet with its padding. Uses nothing
// outside itself, so a worker can run it from its source text.
export function base64ToBytes(text: string): Uint8Array<ArrayBuffer> {
  if (text.length % 4 !== 0 || !/^[A-Za-z0-9+/]*={0,2}$/.test(text)) throw new Error("The file data is not valid Base64.");
  const native = (Uint8Array as typeof Uint8Array & { fromBase64?: (text: string) => Uint8Array }).fromBase64;
  if (typeof native === "function") return new Uint8Array(native(text));
  const bytes = new Uint8Array((text.length / 4) * 3 - (text.endsWith("==") ? 2 : text.endsWith("=") ? 1 : 0));
  const sliceChars = 0x8000 * 4;
  let offset = 0;
  for (let start = 0; start < text.length; start += sliceChars) {
    const binary = atob(text.slice(start, start + sliceChars));
    for (let index = 0; index < binary.length; index++) bytes[offset++] = binary.charCodeAt(index);
  }
  return bytes;
}
