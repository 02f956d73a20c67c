import type { GenerateForm } from "@/lib/generation/types";

// Samples of a well-written requirement; the format is left to the form, so
// using one falls back to Standard.
export type GenerateExample = Omit<GenerateForm, "testCaseFormat">;

const lines = (...parts: string[]) => parts.join("\n");

export const GENERATE_EXAMPLES: readonly GenerateExample[] = [
  {
    featureName: "User Authentication",
    module: "Login",
    requirementRef: "US-1234",
    userStory: "As a registered user, I want to log into my account, so that I can access my dashboard.",
    acceptanceCriteria: lines(
      "Given a valid email and password, when I click Login, then I should be redirected to my dashboard.",
      "Invalid credentials display an error.",
      "The account locks after five failed login attempts.",
    ),
    businessRules: "Maximum login attempts: 5",
    additionalContext: "Supports Google OAuth and email login.",
    apiDocumentation: lines(
      "POST /api/login",
      "{ email, password }",
      "200 { token } / 401 Unauthorized",
    ),
    uiNotes: "Display inline validation errors.",
    testingCategories: ["Functional", "Negative", "Boundary", "Validation", "Security"],
  },
  {
    featureName: "Password Reset",
    module: "Account Recovery",
    requirementRef: "US-1240",
    userStory: "As a user who forgot my password, I want to reset it via email, so that I can regain access to my account.",
    acceptanceCriteria: lines(
      "Given a registered email, when I request a reset link, then an email with a reset link is sent.",
      "Given an unregistered email, when I request a reset link, then a generic confirmation message is shown without revealing whether the account exists.",
      "Given a valid reset link, when I submit a new password meeting the complexity rules, then my password is updated and I can log in with it.",
      "The reset link expires after 30 minutes.",
    ),
    businessRules: "Reset links are single-use and expire after 30 minutes. New passwords must be at least 8 characters with one number and one symbol.",
    additionalContext: "Reset emails are sent via the transactional email service; delivery is not guaranteed instant.",
    apiDocumentation: lines(
      "POST /api/password-reset/request",
      "{ email }",
      "200 (always, regardless of whether email exists)",
      "",
      "POST /api/password-reset/confirm",
      "{ token, newPassword }",
      "200 { success: true } / 400 Invalid or expired token",
    ),
    uiNotes: "Show a countdown or expiry notice on the reset page once the link is opened.",
    testingCategories: ["Functional", "Negative", "Validation", "Security", "Boundary"],
  },
  {
    featureName: "Shopping Cart Checkout",
    module: "E-commerce",
    requirementRef: "US-2201",
    userStory: "As a shopper, I want to check out the items in my cart, so that I can complete my purchase.",
    acceptanceCriteria: lines(
      "Given items in my cart and a valid payment method, when I click Place Order, then the order is created and a confirmation is shown.",
      "Given an item goes out of stock while it's in my cart, when I proceed to checkout, then I am notified and the item is removed before payment.",
      "Given a promo code, when I apply it at checkout, then the discount is reflected in the order total before payment.",
      "Payment failures do not create an order and the cart is preserved.",
    ),
    businessRules: "Orders cannot be placed with an empty cart. Promo codes are single-use per account. Stock is reserved only after payment succeeds, not at add-to-cart.",
    additionalContext: "Supports credit card and PayPal as payment methods; shipping cost is calculated based on destination address.",
    apiDocumentation: lines(
      "POST /api/checkout",
      "{ cartId, paymentMethodId, promoCode? }",
      "201 { orderId, total } / 402 Payment Required / 409 Item(s) unavailable",
    ),
    uiNotes: "Show a line-item breakdown (subtotal, discount, shipping, tax, total) before the final confirm step.",
    testingCategories: ["Functional", "Negative", "Boundary", "Integration", "API"],
  },
  {
    featureName: "Profile Settings Update",
    module: "Account Settings",
    requirementRef: "US-1856",
    userStory: "As a user, I want to update my profile information, so that my account details stay current.",
    acceptanceCriteria: lines(
      "Given valid changes to my display name and email, when I click Save, then my profile is updated and a success message is shown.",
      "Given I change my email, when I save, then a verification email is sent to the new address and the change isn't finalized until confirmed.",
      "Given an email already in use by another account, when I try to save it, then an error is shown and no change is made.",
      "Uploaded avatar images are restricted to JPG/PNG under 5MB.",
    ),
    businessRules: "Email changes require re-verification before taking effect. Display name must be 2-50 characters. Avatar uploads are limited to 5MB, JPG or PNG only.",
    additionalContext: "This is a self-service settings page; no admin approval is required for any of these changes.",
    apiDocumentation: lines(
      "PATCH /api/profile",
      "{ displayName?, email?, avatar? }",
      "200 { updated: true } / 409 Email already in use / 413 File too large",
    ),
    uiNotes: "Unsaved changes should prompt a confirmation dialog if the user navigates away.",
    testingCategories: ["Functional", "Validation", "Negative", "UI", "Boundary"],
  },
  {
    featureName: "Document Upload",
    module: "File Management",
    requirementRef: "US-3092",
    userStory: "As a user, I want to upload documents to my workspace, so that I can share and reference them later.",
    acceptanceCriteria: lines(
      "Given a supported file type under the size limit, when I upload it, then it appears in my document list within a few seconds.",
      "Given a file over the 25MB size limit, when I attempt to upload it, then it is rejected with a clear error message.",
      "Given an unsupported file type, when I attempt to upload it, then it is rejected before any upload begins.",
      "Given two files with the same name uploaded to the same folder, then the second is automatically renamed rather than overwriting the first.",
    ),
    businessRules: "Maximum file size is 25MB. Supported types: PDF, DOCX, XLSX, PNG, JPG. Duplicate filenames in the same folder are auto-suffixed, never overwritten.",
    additionalContext: "Files are scanned for malware asynchronously after upload; infected files are quarantined and the uploader is notified.",
    apiDocumentation: lines(
      "POST /api/documents/upload (multipart/form-data)",
      "{ file, folderId }",
      "201 { documentId, status: \"scanning\" } / 400 Unsupported type / 413 File too large",
    ),
    uiNotes: "Show upload progress per file, and a distinct status badge while a file is still being malware-scanned.",
    testingCategories: ["Functional", "Boundary", "Negative", "Security", "Exploratory"],
  },
];

const TEXT_SECTIONS = [
  ["User Story", "userStory"],
  ["Acceptance Criteria", "acceptanceCriteria"],
  ["Business Rules", "businessRules"],
  ["Additional Context", "additionalContext"],
  ["API Documentation", "apiDocumentation"],
  ["UI Notes", "uiNotes"],
] as const satisfies readonly (readonly [string, keyof GenerateExample])[];

// The text "Copy Example" puts on the clipboard.
export function exampleToText(example: GenerateExample): string {
  const out = [
    `Feature Name: ${example.featureName}`,
    `Module: ${example.module}`,
    `Requirement ID: ${example.requirementRef}`,
  ];
  for (const [heading, field] of TEXT_SECTIONS) out.push("", `${heading}:`, example[field]);
  out.push("", `Testing Categories: ${example.testingCategories.join(", ")}`);
  return out.join("\n");
}
