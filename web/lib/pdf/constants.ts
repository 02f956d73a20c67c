// Geometry of every report page, in PostScript points (A4 portrait).
export const PAGE_WIDTH = 595.28;
export const PAGE_HEIGHT = 841.89;
export const MARGIN = 40;
export const CONTENT_WIDTH = PAGE_WIDTH - 2 * MARGIN;
export const CONTENT_TOP = 80;
export const CONTENT_BOTTOM = PAGE_HEIGHT - 28;
// Content may reach this far; the last 4 points above the footer rule stay clear.
export const CONTENT_LIMIT = CONTENT_BOTTOM - 4;
export const GRID = 5;
export const LINE_H = 10;
export const CARD_PADDING = 10;
export const SECTION_GAP = 12;
export const SECTION_HEADER_H = 18;
export const HEADER_BAND_H = 60;

export { PDF_FONT as FONT } from "./fonts";
export const SIZE = { title: 16, section: 9, card: 9.5, body: 8, caption: 7 } as const;

export type Rgb = readonly [number, number, number];

export const COLORS = {
  primary: [37, 99, 235],
  primaryTint: [239, 246, 255],
  success: [22, 163, 74],
  successTint: [220, 252, 231],
  warning: [245, 158, 11],
  warningTint: [254, 243, 199],
  danger: [220, 38, 38],
  dangerTint: [254, 226, 226],
  gray: [107, 114, 128],
  grayTint: [241, 245, 249],
  bg: [248, 250, 252],
  border: [229, 231, 235],
  text: [17, 24, 39],
  textSecondary: [107, 114, 128],
  white: [255, 255, 255],
} as const satisfies Record<string, Rgb>;

// The light blue of the header band's meta line sits outside the palette.
export const HEADER_META_COLOR: Rgb = [191, 219, 254];
