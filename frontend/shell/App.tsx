import { useLayoutEffect } from "react";
import { QueryClientProvider } from "@tanstack/react-query";
import { Toaster } from "../ui/toast";
import { AuthProvider } from "../lib/auth/AuthContext";
import { AppRouter } from "./AppRouter";
import { ErrorBoundary } from "./ErrorBoundary";
import { TitleBar } from "./layout/TitleBar";
import { queryClient } from "../lib/queryClient";
import { AppRoutes, rendersAtOnce } from "./routes/AppRoutes";
import { ThemeProvider } from "./theme/ThemeProvider";
import { UpdateChecker } from "./UpdateChecker";
import { forgetIndexPageEntry } from "./auth/signInEntry";
import { pageAreaClass } from "./pageArea";

export function App() {
  // After the sign-in page of the first render (a child's layout effect runs first) has taken the
  // index page's entry over: a sign-in page drawn later enters from its start.
  useLayoutEffect(forgetIndexPageEntry, []);
  return (
    <ErrorBoundary>
      <QueryClientProvider client={queryClient}>
        <ThemeProvider>
          <AuthProvider>
            <AppRouter loaded={rendersAtOnce}>
              <TitleBar />
              <UpdateChecker />
              <div className={pageAreaClass}>
                <AppRoutes />
              </div>
            </AppRouter>
            <Toaster />
          </AuthProvider>
        </ThemeProvider>
      </QueryClientProvider>
    </ErrorBoundary>
  );
}
