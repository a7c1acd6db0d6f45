import { useEffect, useLayoutEffect, useRef, useState, type ChangeEvent, type FormEvent } from "react";
import { useNavigate } from "react-router";
import { useQueryClient } from "@tanstack/react-query";
import { ArrowRight, Lock, User as UserIcon } from "lucide-react";
import clsx from "clsx";
import { Checkbox } from "../../ui/forms/Checkbox";
import { InputError } from "../../ui/forms/InputError";
import { PrimaryButton } from "../../ui/forms/Buttons";
import { TextInput } from "../../ui/forms/TextInput";
import { apiClient, isApiFailure } from "../../lib/apiClient";
import { useAuth } from "../../lib/auth/AuthContext";
import { prefetchFirstPage, preloadSignedIn, preloadWhenIdle } from "../routes/signedIn";
import { GuestLayout } from "./GuestLayout";
import { continueSignInEntry, forgetIndexPageEntry, handOverSignInEntry } from "./signInEntry";
import type { User } from "../../lib/auth/types";

type Field = "email" | "password";

/** When the panel's entry has settled, the signed-in frame is fetched in the page's next idle time. */
export const PRELOAD_AFTER_MS = 1200;

function whenIdle(run: () => void): () => void {
  if (typeof window.requestIdleCallback === "function") {
    const id = window.requestIdleCallback(run, { timeout: 1000 });
    return () => window.cancelIdleCallback(id);
  }
  const id = setTimeout(run, 0);
  return () => clearTimeout(id);
}
type FieldErrors = Partial<Record<Field, string>>;

interface LoginReply {
  status?: unknown;
  data?: { challenge_token?: string; token?: string; user?: User };
}

/** The messages a failed sign-in shows, by what the failure carries. */
export function loginFailureMessages(failure: unknown): FieldErrors {
  const data = isApiFailure(failure) ? failure.response.data : undefined;
  if (typeof data === "string") return { email: `Error Sistem: ${data}` };
  if (typeof data === "object" && data !== null) {
    const obj = data as { errors?: unknown; message?: unknown };
    if (typeof obj.errors === "object" && obj.errors !== null) {
      const out: FieldErrors = {};
      for (const [key, list] of Object.entries(obj.errors as Record<string, unknown>)) {
        const first = Array.isArray(list) ? list[0] : list;
        if ((key === "email" || key === "password") && first !== undefined) out[key] = String(first);
      }
      return out;
    }
    if (typeof obj.message === "string") return { email: obj.message };
  }
  return { email: "Gagal terhubung ke server." };
}

export function LoginPage() {
  const { user, loading, login } = useAuth();
  const navigate = useNavigate();
  const queryClient = useQueryClient();
  const [email, setEmail] = useState("");
  const [password, setPassword] = useState("");
  const [remember, setRemember] = useState(false);
  const [errors, setErrors] = useState<FieldErrors>({});
  const [processing, setProcessing] = useState(false);
  const panel = useRef<HTMLDivElement>(null);

  // Before paint, so the panel never shows a frame of its entry started over.
  useLayoutEffect(() => continueSignInEntry(panel.current), []);

  useEffect(() => {
    if (!loading && user) navigate("/dashboard", { replace: true });
  }, [loading, user, navigate]);

  // Signing in then finds the frame's and the dashboard's code in place instead of loading and
  // running it in the first second after the press.
  useEffect(() => {
    let cancelIdle = () => {};
    let shown = true;
    const timer = setTimeout(() => {
      cancelIdle = whenIdle(() => {
        void preloadSignedIn().then(() => {
          if (shown) cancelIdle = whenIdle(() => void preloadWhenIdle());
        });
      });
    }, PRELOAD_AFTER_MS);
    return () => {
      shown = false;
      clearTimeout(timer);
      cancelIdle();
    };
  }, []);

  function change(field: Field, raw: string) {
    const value = field === "email" ? raw.toLowerCase().replace(/\s/g, "") : raw;
    if (field === "email") setEmail(value);
    else setPassword(value);
    if (value.length >= 3) setErrors((prev) => (prev[field] ? { ...prev, [field]: undefined } : prev));
  }

  async function submit(e: FormEvent) {
    e.preventDefault();
    if (processing) return;
    const found: FieldErrors = {};
    if (!email) found.email = "Alamat email wajib diisi";
    if (!password) found.password = "Kata sandi wajib diisi";
    setErrors(found);
    if (found.email || found.password) return;

    setProcessing(true);
    void preloadSignedIn();
    try {
      const { data: reply } = await apiClient.post<LoginReply>("/auth/login", { email, password });
      if (reply.status === "challenge") {
        navigate("/login/waiting", { state: { challengeToken: reply.data?.challenge_token } });
        return;
      }
      const data = reply.data;
      if (!data) throw new Error("sign-in reply without data");
      // Not awaited: the dashboard's guard waits for the user, and the forwarding rule of this
      // page brings the window there once it is set.
      // Once the session is stored (the host then sends its token), the dashboard's data is asked
      // for while the dashboard renders, not after it has been drawn.
      handOverSignInEntry(panel.current);
      login(data.token as string, data.user as User)
        .then(() => prefetchFirstPage(queryClient, data.user as User))
        .catch((err: unknown) => console.error("Sign-in failed", err))
        .finally(forgetIndexPageEntry);
      navigate("/dashboard");
    } catch (failure) {
      setErrors(loginFailureMessages(failure));
    } finally {
      setProcessing(false);
      setPassword("");
    }
  }

  return (
    <GuestLayout>
      {/* The index page draws this panel, entering, before any script is in (signInEntry.ts). Its
          shadow is sharp: a blurred one would be blurred anew by the CPU in every frame of the entry. */}
      <div
        ref={panel}
        className="sign-in-entry flex flex-col justify-center rounded-3xl bg-white/95 p-10 shadow-[0_12px_0_-6px_rgb(0_0_0/0.25)] lg:h-[92vh] dark:bg-slate-900/95"
      >
        <h1 className="text-3xl font-extrabold text-slate-900 dark:text-slate-100">Login Akses</h1>
        <p className="mt-2 text-sm text-slate-500 dark:text-slate-400">Masuk untuk mengelola sistem masjid Anda.</p>

        <form onSubmit={submit} noValidate className="mt-8 flex flex-col gap-5">
          <div>
            <div className="relative">
              <UserIcon className="pointer-events-none absolute left-4 top-1/2 h-4 w-4 -translate-y-1/2 text-slate-400" />
              <TextInput
                id="email"
                name="email"
                type="email"
                placeholder="Alamat Email"
                autoComplete="username"
                isFocused
                value={email}
                onChange={(e: ChangeEvent<HTMLInputElement>) => change("email", e.target.value)}
                aria-invalid={Boolean(errors.email)}
                className={clsx("pl-11", errors.email && "ring-2 ring-red-500")}
              />
            </div>
            <InputError message={errors.email} className="mt-2" />
          </div>

          <div>
            <div className="relative">
              <Lock className="pointer-events-none absolute left-4 top-1/2 h-4 w-4 -translate-y-1/2 text-slate-400" />
              <TextInput
                id="password"
                name="password"
                type="password"
                placeholder="Kata Sandi"
                autoComplete="current-password"
                value={password}
                onChange={(e: ChangeEvent<HTMLInputElement>) => change("password", e.target.value)}
                aria-invalid={Boolean(errors.password)}
                className={clsx("pl-11", errors.password && "ring-2 ring-red-500")}
              />
            </div>
            <InputError message={errors.password} className="mt-2" />
          </div>

          <label className="flex items-center gap-2 text-sm text-slate-600 dark:text-slate-300">
            <Checkbox name="remember" checked={remember} onChange={(e) => setRemember(e.target.checked)} />
            Ingat saya
          </label>

          <PrimaryButton type="submit" disabled={processing} className="w-full">
            {processing ? (
              "Memproses..."
            ) : (
              <>
                Masuk Sekarang
                <ArrowRight className="h-4 w-4" />
              </>
            )}
          </PrimaryButton>
        </form>
      </div>
    </GuestLayout>
  );
}
