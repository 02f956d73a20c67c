import { describe, expect, test } from "vitest";
import { activityMessages as m } from "./messages";

describe("activity messages", () => {
  test.each([
    ["one test case is singular", m.testCasesAdded(1, "Login"), 'Added 1 test case to "Login"'],
    ["zero test cases is plural", m.testCasesAdded(0, "Login"), 'Added 0 test cases to "Login"'],
    ["several suites to the bin", m.suitesRecycled(2), "Moved 2 test suites to Recycle Bin"],
    ["one suite to the bin", m.suitesRecycled(1), "Moved 1 test suite to Recycle Bin"],
    ["one file to evidence", m.evidenceFilesAdded(1, "Bug 12"), 'Added 1 file to Evidence case "Bug 12"'],
    ["evidence cases to the bin", m.evidenceCasesRecycled(3), "Moved 3 Evidence cases to Recycle Bin"],
    ["one article archived", m.articlesArchived(1), "Archived 1 Knowledge Hub article"],
    ["articles archived", m.articlesArchived(2), "Archived 2 Knowledge Hub articles"],
    ["an empty article title is Untitled", m.articleArchived(""), 'Archived Knowledge Hub article "Untitled"'],
    ["a copy keeps its own title", m.articleDuplicated("Untitled (Copy)"), 'Duplicated Knowledge Hub article "Untitled (Copy)"'],
    ["optimization with both changes", m.suiteOptimized("Login", 2, 1), 'Optimized "Login": removed 2 duplicates, added 1 test case'],
    ["optimization leaves out a zero count", m.suiteOptimized("Login", 1, 0), 'Optimized "Login": removed 1 duplicate'],
    ["optimization that only adds", m.suiteOptimized("Login", 0, 3), 'Optimized "Login": added 3 test cases'],
    ["rename names both", m.suiteRenamed("Login", "Sign in"), 'Renamed Test Suite "Login" to "Sign in"'],
    ["suite export names the format", m.suiteExported("Login", "Jira / Xray CSV"), 'Exported "Login" as Jira / Xray CSV'],
    ["kanban move names the column", m.kanbanTaskMoved("Fix login", "In Progress"), 'Moved Kanban task "Fix login" to In Progress'],
    ["run report", m.runReportExported("Run 1"), 'Exported Execution Summary Report for "Run 1"'],
  ])("%s", (_, message, expected) => {
    expect(message).toBe(expected);
  });
});
