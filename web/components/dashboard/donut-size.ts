// Shared by the chart and its placeholder, so the card keeps its size while the chart loads.
export const DONUT_SIZE = 144;
