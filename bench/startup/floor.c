/* The floor of the window benchmarks: the least a WebKitGTK program does to show a page. One
 * window, one web view, one page served from a custom scheme; nothing else. The page is one line
 * of static HTML, or the file given with --page FILE.
 * With --automation WebKitWebDriver can drive it, so that it is timed exactly like the program.
 *   floor [--automation] [--page FILE] */
#include <stdio.h>
#include <string.h>
#include <webkit2/webkit2.h>

static WebKitWebView* view;
static gchar* page;
static gsize page_size;

static void on_scheme_request(WebKitURISchemeRequest* request, gpointer user_data) {
  (void)user_data;
  GInputStream* body = g_memory_input_stream_new_from_data(page, (gssize)page_size, NULL);
  webkit_uri_scheme_request_finish(request, body, (gint64)page_size, "text/html");
  g_object_unref(body);
}

static WebKitWebView* on_create_web_view(WebKitAutomationSession* session, gpointer user_data) {
  (void)session;
  (void)user_data;
  return view;
}

static void on_automation_started(WebKitWebContext* context, WebKitAutomationSession* session, gpointer user_data) {
  (void)context;
  (void)user_data;
  g_signal_connect(session, "create-web-view", G_CALLBACK(on_create_web_view), NULL);
}

int main(int argc, char** argv) {
  gboolean automation = FALSE;
  const char* page_file = NULL;
  for (int i = 1; i < argc; ++i) {
    if (strcmp(argv[i], "--automation") == 0) {
      automation = TRUE;
    } else if (strcmp(argv[i], "--page") == 0 && i + 1 < argc) {
      page_file = argv[++i];
    }
  }
  if (page_file) {
    GError* error = NULL;
    if (!g_file_get_contents(page_file, &page, &page_size, &error)) {
      fprintf(stderr, "floor: %s\n", error->message);
      return 1;
    }
  } else {
    page = g_strdup("<!doctype html><p id=floor>floor</p>\n");
    page_size = strlen(page);
  }
  gtk_init(&argc, &argv);
  WebKitWebContext* context = webkit_web_context_get_default();
  webkit_web_context_register_uri_scheme(context, "floor", on_scheme_request, NULL, NULL);
  if (automation) {
    webkit_web_context_set_automation_allowed(context, TRUE);
    g_signal_connect(context, "automation-started", G_CALLBACK(on_automation_started), NULL);
  }
  view = WEBKIT_WEB_VIEW(
      g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", context, "is-controlled-by-automation", automation, NULL));
  GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  /* The same geometry as the program's window, so both draw the same area. */
  gtk_window_set_default_size(GTK_WINDOW(window), 1280, 800);
  gtk_window_maximize(GTK_WINDOW(window));
  gtk_container_add(GTK_CONTAINER(window), GTK_WIDGET(view));
  g_signal_connect(window, "destroy", G_CALLBACK(gtk_main_quit), NULL);
  webkit_web_view_load_uri(view, "floor://localhost/");
  gtk_widget_show_all(window);
  gtk_main();
  return 0;
}
