export * from "./types";
export { IntegrationApiError } from "./errors";
export { adfToText, htmlToText, splitStoryText } from "./text";
export { jiraAttachFile, jiraCreateBugIssue, jiraSearchWorkItems, jiraTestConnection } from "./jira";
export { azureAttachFile, azureCreateBugWorkItem, azureSearchWorkItems, azureTestConnection } from "./azure-devops";
export { githubCreateIssue, githubSearchWorkItems, githubTestConnection } from "./github";
export { trelloAttachFile, trelloCreateBugCard, trelloSearchWorkItems, trelloTestConnection } from "./trello";
export { useAzureSettings, useGithubSettings, useJiraSettings, useTrelloSettings } from "./settings-hooks";
export { AzureDevOpsIcon, GitHubIcon, JiraIcon, TrelloIcon } from "./icons";
