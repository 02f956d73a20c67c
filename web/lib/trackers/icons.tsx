// The four trackers' marks, drawn inline and hidden from assistive technology
// (the tracker's name always stands beside them).

interface IconProps {
  className?: string;
}

function svgProps(className?: string) {
  return { viewBox: "0 0 24 24", className, "aria-hidden": true, focusable: false, xmlns: "http://www.w3.org/2000/svg" } as const;
}

export function JiraIcon({ className }: IconProps) {
  return (
    <svg {...svgProps(className)}>
      <defs>
        <linearGradient id="jira-gradient-1" x1="1" y1="0" x2="0.35" y2="1">
          <stop offset="0" stopColor="#0052CC" />
          <stop offset="1" stopColor="#2684FF" />
        </linearGradient>
      </defs>
      <path fill="#2684FF" d="M17 2.4 21.6 7 17 11.6 12.4 7Z" />
      <path fill="url(#jira-gradient-1)" d="M12 7.4 16.6 12 12 16.6 7.4 12Z" />
      <path fill="#0052CC" d="M7 12.4 11.6 17 7 21.6 2.4 17Z" />
    </svg>
  );
}

export function AzureDevOpsIcon({ className }: IconProps) {
  return (
    <svg {...svgProps(className)}>
      <rect x="1" y="1" width="22" height="22" rx="4.5" fill="#0078D4" />
      <path fill="#FFFFFF" d="M5.5 8.2 13 5.5v13L5.5 15.8Zm9.2-.9 3.8 1.3v6.8l-3.8 1.3Z" />
    </svg>
  );
}

export function GitHubIcon({ className }: IconProps) {
  return (
    <svg {...svgProps(className)}>
      <path
        fill="currentColor"
        fillRule="evenodd"
        d="M12 1a11 11 0 1 0 0 22 11 11 0 1 0 0-22ZM7.6 5.6l1.9 2Q12 7 14.5 7.6l1.9-2q.8 2 .6 3.8 1.2 1.4 1.2 3.2 0 3.8-3.8 4.6.8.8.8 2.2v2.6q-3.2.6-6.4 0v-1.4q-2.4.4-3.2-1.6-.4-1-1.2-1.4 1.2 0 2 1.2.8 1 2.4.6 0-1.4.8-2.2-3.8-.8-3.8-4.6 0-1.8 1.2-3.2-.2-1.8.6-3.8Z"
      />
    </svg>
  );
}

export function TrelloIcon({ className }: IconProps) {
  return (
    <svg {...svgProps(className)}>
      <rect x="1" y="1" width="22" height="22" rx="4.5" fill="#0079BF" />
      <rect x="4.75" y="4.75" width="6.25" height="12.5" rx="1.4" fill="#FFFFFF" />
      <rect x="13.75" y="4.75" width="6.25" height="7.5" rx="1.4" fill="#FFFFFF" />
    </svg>
  );
}
