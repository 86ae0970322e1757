/*
 * Serves fake power services on a D-Bus bus for tests. A worker thread connects to the given
 * address, exports a battery object and optionally a power-profile object, and claims their
 * well-known names, while the test sets the values those objects report. The constructor waits up
 * to five seconds for the names to settle. The shared State, guarded by its mutex, carries the
 * values, the ownership counts and the GLib loop that the destructor stops.
 */
#include "os/ScriptedPowerServices.h"

#include <gio/gio.h>

#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

#include "os/ThreadName.h"

namespace lum::os {
namespace {

// Introspection data for each interface, each with one read-only property; the getter is the only
// handler served.
constexpr char batteryXml[] =
    "<node><interface name='org.freedesktop.UPower'><property name='OnBattery' type='b' access='read'/>"
    "</interface></node>";
constexpr char profilesXml[] =
    "<node><interface name='net.hadess.PowerProfiles'><property name='ActiveProfile' type='s' access='read'/>"
    "</interface></node>";

}  // namespace

struct ScriptedPowerServices::State {
  std::mutex mutex;
  std::condition_variable changed;
  bool onBattery = false;
  std::string profile = "balanced";
  int namesOwned = 0;
  int namesWanted = 0;
  bool settled = false;
  GMainContext* context = nullptr;
  GMainLoop* loop = nullptr;
  std::thread thread;
  std::vector<guint> owners;

  // One getter serves both interfaces: OnBattery answers the boolean, and any other property name
  // answers the profile string. Both are read under the mutex because the test thread writes them.
  static GVariant* property(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar* name, GError**,
                            gpointer self) {
    State& state = *static_cast<State*>(self);
    const std::lock_guard<std::mutex> lock(state.mutex);
    if (g_strcmp0(name, "OnBattery") == 0) return g_variant_new_boolean(state.onBattery);
    return g_variant_new_string(state.profile.c_str());
  }
  static void owned(GDBusConnection*, const gchar*, gpointer self) { static_cast<State*>(self)->settle(true); }
  static void lost(GDBusConnection*, const gchar*, gpointer self) { static_cast<State*>(self)->settle(false); }
  // The state settles once every wanted name is owned, or as soon as a name is lost or the
  // connection fails. The notify wakes the constructor's wait.
  void settle(bool took) {
    const std::lock_guard<std::mutex> lock(mutex);
    if (took) ++namesOwned;
    settled = settled || !took || namesOwned == namesWanted;
    changed.notify_all();
  }

  void serve(const std::string& address, bool withProfiles) {
    // Pushing this context first makes the connection's and the name owners' callbacks dispatch on
    // this thread, in the loop run below.
    g_main_context_push_thread_default(context);
    GDBusConnection* bus = g_dbus_connection_new_for_address_sync(
        address.c_str(),
        static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                          G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
        nullptr, nullptr, nullptr);
    if (bus == nullptr) {
      settle(false);
    } else {
      // The count is set before any name is claimed, so settle compares against the right number
      // when the ownership callbacks run.
      namesWanted = withProfiles ? 2 : 1;
      offer(bus, batteryXml, "/org/freedesktop/UPower", "org.freedesktop.UPower");
      if (withProfiles) offer(bus, profilesXml, "/net/hadess/PowerProfiles", "net.hadess.PowerProfiles");
      // Blocks until the destructor quits the loop; the names are then released and the connection
      // closed on this same thread.
      g_main_loop_run(loop);
      for (const guint owner : owners) g_bus_unown_name(owner);
      g_dbus_connection_close_sync(bus, nullptr, nullptr);
      g_object_unref(bus);
    }
    g_main_context_pop_thread_default(context);
  }

  void offer(GDBusConnection* bus, const char* xml, const char* object, const char* name) {
    // Only get_property is set, so method calls and property writes have no handler.
    static const GDBusInterfaceVTable table{nullptr, property, nullptr, {}};
    GDBusNodeInfo* node = g_dbus_node_info_new_for_xml(xml, nullptr);
    g_dbus_connection_register_object(bus, object, node->interfaces[0], &table, this, nullptr, nullptr);
    g_dbus_node_info_unref(node);
    owners.push_back(g_bus_own_name_on_connection(bus, name, G_BUS_NAME_OWNER_FLAGS_NONE, owned, lost, this, nullptr));
  }
};

ScriptedPowerServices::ScriptedPowerServices(const std::string& address, bool withProfiles)
    : state_(std::make_unique<State>()) {
  state_->context = g_main_context_new();
  state_->loop = g_main_loop_new(state_->context, FALSE);
  // state_ is built before the thread starts, so the thread can use it at once.
  state_->thread = std::thread([this, address, withProfiles] {
    nameThisThread("power services");
    state_->serve(address, withProfiles);
  });
  std::unique_lock<std::mutex> lock(state_->mutex);
  // Returns after five seconds even if nothing settled; serving() tells the test whether all
  // wanted names were taken.
  state_->changed.wait_for(lock, std::chrono::seconds(5), [this] { return state_->settled; });
}

ScriptedPowerServices::~ScriptedPowerServices() {
  // Quit from inside the loop, so that a loop not yet running cannot miss it.
  g_main_context_invoke(
      state_->context,
      [](gpointer loop) {
        g_main_loop_quit(static_cast<GMainLoop*>(loop));
        return G_SOURCE_REMOVE;
      },
      state_->loop);
  // The loop and context are freed only after the thread has left them.
  state_->thread.join();
  g_main_loop_unref(state_->loop);
  g_main_context_unref(state_->context);
}

// False until namesWanted is set; with profiles, both names must be owned.
bool ScriptedPowerServices::serving() const {
  const std::lock_guard<std::mutex> lock(state_->mutex);
  return state_->namesWanted > 0 && state_->namesOwned == state_->namesWanted;
}

// A new value is what the next property read answers; the code emits no change signal.
void ScriptedPowerServices::setOnBattery(bool onBattery) {
  const std::lock_guard<std::mutex> lock(state_->mutex);
  state_->onBattery = onBattery;
}

void ScriptedPowerServices::setProfile(const std::string& profile) {
  const std::lock_guard<std::mutex> lock(state_->mutex);
  state_->profile = profile;
}

}  // namespace lum::os
