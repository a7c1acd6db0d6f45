export function App() {
  return <div id="app" />;
}
