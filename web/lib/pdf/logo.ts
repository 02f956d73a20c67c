const LOGO_PATH = "/tevarion-logo.png";

function readAsDataUrl(blob: Blob): Promise<string> {
  return new Promise((resolve, reject) => {
    const reader = new FileReader();
    reader.onload = () => (typeof reader.result === "string" ? resolve(reader.result) : reject(new Error("Failed to read logo blob.")));
    reader.onerror = () => reject(new Error("Failed to read logo blob."));
    reader.readAsDataURL(blob);
  });
}

async function fetchLogo(): Promise<string | null> {
  try {
    const response = await fetch(LOGO_PATH);
    if (!response.ok) return null;
    return await readAsDataUrl(await response.blob());
  } catch {
    return null;
  }
}

let logo: Promise<string | null> | undefined;

// Fetched once per page load; a failure is kept too, so reports never wait on it again.
export function loadLogoDataUrl(): Promise<string | null> {
  logo ??= fetchLogo();
  return logo;
}
