import { execFileSync, spawnSync } from "node:child_process";

export interface ReadFont {
  name: string;
  type: string;
  embedded: boolean;
  subset: boolean;
  unicode: boolean;
}

// pdffonts' table, one row per font a page uses.
export function pdfFonts(file: string): ReadFont[] {
  const out = execFileSync("pdffonts", [file], { encoding: "utf8" });
  return out
    .split("\n")
    .slice(2)
    .filter((line) => line.trim() !== "")
    .map((line) => {
      const [name, ...rest] = line.trim().split(/\s+/);
      const [emb, sub, uni] = rest.slice(-5, -2);
      return { name, type: rest.slice(0, -6).join(" "), embedded: emb === "yes", subset: sub === "yes", unicode: uni === "yes" };
    });
}

// qpdf's verdict: exit 0 with no warning, or the whole report as the failure.
export function qpdfCheck(file: string): string {
  const result = spawnSync("qpdf", ["--check", file], { encoding: "utf8" });
  const report = `${result.stdout}${result.stderr}`;
  if (result.status !== 0 || /warning/i.test(report)) throw new Error(`qpdf --check ${file} (exit ${result.status}):\n${report}`);
  return report;
}

// The text as poppler gives it back, compared the way a reader sees it:
// presentation forms folded to their letters (NFKC), direction marks dropped,
// blanks squeezed.
export function readerText(file: string): string {
  const raw = execFileSync("pdftotext", [file, "-"], { encoding: "utf8" });
  return raw
    .normalize("NFKC")
    .replace(/[\u200e\u200f\u202a-\u202e\u2066-\u2069]/g, "")
    .replace(/\s+/g, " ")
    .trim();
}
