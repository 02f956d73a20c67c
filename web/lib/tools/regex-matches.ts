import { plural } from "@/lib/format";

export const MAX_REGEX_MATCHES = 500;

export interface RegexMatch {
  index: number;
  text: string;
  // A group that took no part counts as empty.
  groups: string[];
}

export type RegexOutcome = { ok: true; matches: RegexMatch[] } | { ok: false; error: string };

// Runs inside the matching worker from its own source text (see
// regex-runner.ts), so it must not reach anything outside its body: the
// worker hands it errorMessage, built there from its own source too.
export function collectRegexMatches(
  pattern: string,
  flags: string,
  text: string,
  limit: number,
  describe: (error: unknown, fallback: string) => string,
): RegexOutcome {
  let expression: RegExp;
  try {
    expression = new RegExp(pattern, flags.indexOf("g") === -1 ? flags + "g" : flags);
  } catch (error) {
    return { ok: false, error: describe(error, "Invalid pattern.") };
  }
  const matches: RegexMatch[] = [];
  let found = expression.exec(text);
  while (found !== null) {
    const groups: string[] = [];
    for (let group = 1; group < found.length; group++) groups.push(found[group] === undefined ? "" : found[group]);
    matches.push({ index: found.index, text: found[0], groups: groups });
    // A zero-length match would be found again and again at the same place.
    if (found[0] === "" || matches.length >= limit) break;
    found = expression.exec(text);
  }
  return { ok: true, matches: matches };
}

export interface RegexSegment {
  text: string;
  match: boolean;
}

// The text between matches alternating with the matches themselves.
export function highlightSegments(text: string, matches: readonly RegexMatch[]): RegexSegment[] {
  const segments: RegexSegment[] = [];
  let at = 0;
  for (const match of matches) {
    if (match.index > at) segments.push({ text: text.slice(at, match.index), match: false });
    segments.push({ text: match.text, match: true });
    at = match.index + match.text.length;
  }
  if (at < text.length) segments.push({ text: text.slice(at), match: false });
  return segments;
}

export const matchCountText = (count: number) => plural(count, "match", "matches");
