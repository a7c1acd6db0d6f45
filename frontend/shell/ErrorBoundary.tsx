import { Component, type ErrorInfo, type ReactNode } from "react";
import { invokeCommand } from "../lib/host";

interface State {
  hasError: boolean;
  error: Error | null;
}

/**
 * The outermost element of the app. A render failure anywhere below replaces everything with the
 * crash screen, which lies outside the theme and so carries its own inline styles.
 */
export class ErrorBoundary extends Component<{ children?: ReactNode }, State> {
  state: State = { hasError: false, error: null };

  static getDerivedStateFromError(error: unknown): State {
    return { hasError: true, error: error instanceof Error ? error : new Error(String(error)) };
  }

  componentDidCatch(error: unknown, info: ErrorInfo): void {
    console.error("Render failed:", error, info.componentStack);
  }

  handleReset = async (): Promise<void> => {
    try {
      await invokeCommand("clear_auth_data");
    } catch (err) {
      // The crash screen stays; pressing again tries again.
      console.error("Reset failed:", err);
      return;
    }
    window.location.assign("/");
  };

  render() {
    if (!this.state.hasError) return this.props.children;
    const { error } = this.state;
    return (
      <div style={{ padding: 24, background: "#f8fafc", minHeight: "100vh", boxSizing: "border-box" }}>
        <h1 style={{ color: "#ef4444", marginBottom: 16 }}>{"\u26A0\uFE0F Aplikasi Crash"}</h1>
        <p style={{ color: "#94a3b8", marginBottom: 8 }}>Error:</p>
        <pre style={{ color: "#fbbf24", whiteSpace: "pre-wrap", wordBreak: "break-all" }}>{error?.message}</pre>
        <pre style={{ color: "#64748b", fontSize: 12, marginTop: 16, whiteSpace: "pre-wrap" }}>{error?.stack}</pre>
        <button
          type="button"
          onClick={this.handleReset}
          style={{
            marginTop: 24,
            padding: "10px 24px",
            background: "#10b981",
            color: "#fff",
            fontWeight: "bold",
            border: "none",
            borderRadius: 8,
            cursor: "pointer",
          }}
        >
          Reset &amp; Kembali ke Login
        </button>
      </div>
    );
  }
}
