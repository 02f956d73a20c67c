// Records that cross the boundary of the tracker clients.

export type IntegrationProviderId = "jira" | "azure" | "github" | "trello";

export const INTEGRATION_PROVIDER_IDS: readonly IntegrationProviderId[] = ["jira", "azure", "github", "trello"];

export interface StorySections {
  description: string;
  acceptanceCriteria?: string;
  businessRules?: string;
  additionalContext?: string;
  apiDocumentation?: string;
  uiNotes?: string;
}

export interface WorkItem extends StorySections {
  source: IntegrationProviderId;
  key: string;
  summary: string;
  status: string;
  project: string;
}

export type BugPriority = "High" | "Medium" | "Low";

export interface NewBugReport {
  title: string;
  description: string;
  stepsToReproduce: string[];
  expectedResult: string;
  actualResult: string;
  priority: BugPriority;
}

export interface CreatedIssue {
  id: string;
  key: string;
  url: string;
}

export interface UploadFile {
  name: string;
  mimeType: string;
  bytes: ArrayBuffer;
}

export interface ConnectionInfo {
  displayName: string;
}
