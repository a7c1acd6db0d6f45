// Motion hands opacity (and the other values the engine can animate by itself) to the engine's Web
// Animations unless the element listens to its frames, and cancels such an animation once it has
// finished. WebKit keeps every one of them alive (all of them, after a full collection), each
// holding the element it animated, and so whatever tree that element left with. Given this
// frame listener, which does nothing, Motion runs the animation on its own frames instead; a short
// fade costs the main thread nothing.
export const onMotionFrame = (): void => {};
