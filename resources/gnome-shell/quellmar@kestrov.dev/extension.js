// What only the shell can do on GNOME Wayland, for Quellmar, on the session bus:
// the focused window's place, an overlay picture that takes no input, and keys
// held through the shell's accelerator grab. Whatever a caller holds is given
// back when it leaves the bus.
const { Cogl, Gio, GLib, Meta, Shell, St } = imports.gi;
const Main = imports.ui.main;

const BUS_NAME = 'dev.kestrov.quellmar.Shell';
const OBJECT_PATH = '/dev/kestrov/quellmar/Shell';
const INTERFACE = 'dev.kestrov.quellmar.Shell1';
const INTERFACE_XML = `<node><interface name="${INTERFACE}">
  <property name="Version" type="u" access="read"/>
  <method name="BindKey"><arg name="accelerator" type="s" direction="in"/><arg name="action" type="u" direction="out"/></method>
  <method name="UnbindKey"><arg name="action" type="u" direction="in"/><arg name="released" type="b" direction="out"/></method>
  <method name="FrontWindow">
    <arg name="pid" type="u" direction="out"/><arg name="x11" type="b" direction="out"/>
    <arg name="x" type="i" direction="out"/><arg name="y" type="i" direction="out"/>
    <arg name="width" type="i" direction="out"/><arg name="height" type="i" direction="out"/>
    <arg name="bufferX" type="i" direction="out"/><arg name="bufferY" type="i" direction="out"/>
  </method>
  <method name="ShowOverlay">
    <arg name="x" type="i" direction="in"/><arg name="y" type="i" direction="in"/>
    <arg name="width" type="i" direction="in"/><arg name="height" type="i" direction="in"/>
    <arg name="pixels" type="ay" direction="in"/>
  </method>
  <method name="HideOverlay"/>
  <signal name="KeyActivated"><arg name="action" type="u"/></signal>
</interface></node>`;
const VERSION = 1;
const MAX_OVERLAY_SIDE = 16384;

class QuellmarShell {
    constructor() {
        this._bindings = new Map();   // action -> caller's unique bus name
        this._watches = new Map();    // caller -> name watch id
        this._overlayOwner = null;
    }

    get Version() {
        return VERSION;
    }

    BindKeyAsync([accelerator], invocation) {
        const caller = invocation.get_sender();
        const action = global.display.grab_accelerator(accelerator, Meta.KeyBindingFlags.NONE);
        if (action !== Meta.KeyBindingAction.NONE) {
            Main.wm.allowKeybinding(Meta.external_binding_name_for_action(action), Shell.ActionMode.ALL);
            this._bindings.set(action, caller);
            this._watch(caller);
        }
        invocation.return_value(new GLib.Variant('(u)', [action]));
    }

    UnbindKeyAsync([action], invocation) {
        const released = this._bindings.get(action) === invocation.get_sender();
        if (released)
            this._release(action);
        invocation.return_value(new GLib.Variant('(b)', [released]));
    }

    FrontWindow() {
        const window = global.display.focus_window;
        if (!window)
            return [0, false, 0, 0, 0, 0, 0, 0];
        const frame = window.get_frame_rect(), buffer = window.get_buffer_rect();
        return [window.get_pid(), window.get_client_type() === Meta.WindowClientType.X11,
            frame.x, frame.y, frame.width, frame.height, buffer.x, buffer.y];
    }

    ShowOverlayAsync([x, y, width, height, pixels], invocation) {
        if (width < 1 || height < 1 || width > MAX_OVERLAY_SIDE || height > MAX_OVERLAY_SIDE ||
            pixels.length !== width * height * 4) {
            invocation.return_error_literal(Gio.DBusError, Gio.DBusError.INVALID_ARGS,
                'The picture is not width × height × 4 bytes');
            return;
        }
        if (!this._overlay) {
            this._overlay = new St.Widget({ reactive: false, can_focus: false, track_hover: false });
            Main.layoutManager.uiGroup.add_child(this._overlay);
        }
        const content = St.ImageContent.new_with_preferred_size(width, height);
        content.set_bytes(GLib.Bytes.new(pixels), Cogl.PixelFormat.BGRA_8888_PRE, width, height, width * 4);
        this._overlay.set_content(content);
        this._overlay.set_position(x, y);
        this._overlay.set_size(width, height);
        Main.layoutManager.uiGroup.set_child_above_sibling(this._overlay, null);
        this._overlay.show();
        this._overlayOwner = invocation.get_sender();
        this._watch(this._overlayOwner);
        invocation.return_value(null);
    }

    HideOverlayAsync(_parameters, invocation) {
        this._hideOverlay();
        invocation.return_value(null);
    }

    _hideOverlay() {
        if (this._overlay) {
            this._overlay.hide();
            this._overlay.set_content(null);
        }
        this._overlayOwner = null;
    }

    _release(action) {
        global.display.ungrab_accelerator(action);
        Main.wm.allowKeybinding(Meta.external_binding_name_for_action(action), Shell.ActionMode.NONE);
        this._bindings.delete(action);
    }

    _watch(caller) {
        if (this._watches.has(caller))
            return;
        this._watches.set(caller, Gio.bus_watch_name_on_connection(Gio.DBus.session, caller,
            Gio.BusNameWatcherFlags.NONE, null, () => this._callerLeft(caller)));
    }

    _callerLeft(caller) {
        Gio.bus_unwatch_name(this._watches.get(caller));
        this._watches.delete(caller);
        for (const [action, owner] of [...this._bindings])
            if (owner === caller)
                this._release(action);
        if (this._overlayOwner === caller)
            this._hideOverlay();
    }

    _keyActivated(action) {
        const owner = this._bindings.get(action);
        if (owner)
            Gio.DBus.session.emit_signal(owner, OBJECT_PATH, INTERFACE, 'KeyActivated', new GLib.Variant('(u)', [action]));
    }

    enable() {
        this._dbus = Gio.DBusExportedObject.wrapJSObject(INTERFACE_XML, this);
        this._dbus.export(Gio.DBus.session, OBJECT_PATH);
        this._name = Gio.bus_own_name_on_connection(Gio.DBus.session, BUS_NAME, Gio.BusNameOwnerFlags.NONE, null, null);
        this._accelerator = global.display.connect('accelerator-activated', (_display, action) => this._keyActivated(action));
    }

    disable() {
        global.display.disconnect(this._accelerator);
        Gio.bus_unown_name(this._name);
        this._dbus.unexport();
        for (const action of [...this._bindings.keys()])
            this._release(action);
        for (const watch of this._watches.values())
            Gio.bus_unwatch_name(watch);
        this._watches.clear();
        this._overlay?.destroy();
        this._overlay = null;
        this._overlayOwner = null;
    }
}

function init() {
    return new QuellmarShell();
}
