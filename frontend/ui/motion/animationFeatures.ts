// Its own chunk, fetched by loadAnimationFeatures (and preloaded by the index page: the sign-in
// panel enters with it).
export { domMin } from "motion/react";
