// Motion's feature code is not part of the first chunk: what is drawn before it arrives uses `m`
// components inside a `LazyMotion` with this loader. An `m` component renders its `initial`
// values at once and starts animating once its features are in; features are shared by the whole
// page, so they are fetched once.
import type { FeatureBundle } from "motion/react";

/** Animations alone (no gestures, no layout): enough for a panel that enters or leaves. */
export const loadAnimationFeatures = (): Promise<FeatureBundle> => import("./animationFeatures").then((m) => m.domMin);
