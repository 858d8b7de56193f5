// What the tests' Wayland session (tests/support/wayland-session) asks of
// GNOME Shell on the session bus: the overview hidden (the shell starts in
// it), a process's window activated, the focused window's process, a
// process's window frame, the screen as a PNG and the notices the shell
// showed.
const { Gio, GLib, Shell } = imports.gi;
const Main = imports.ui.main;

const BUS_NAME = 'dev.kestrov.quellmar.TestShell';
const OBJECT_PATH = '/dev/kestrov/quellmar/TestShell';
const INTERFACE_XML = `<node><interface name="dev.kestrov.quellmar.TestShell1">
  <method name="HideOverview"><arg name="hidden" type="b" direction="out"/></method>
  <method name="Activate"><arg name="pid" type="u" direction="in"/><arg name="found" type="b" direction="out"/></method>
  <method name="FrontProcess"><arg name="pid" type="u" direction="out"/></method>
  <method name="Notices"><arg name="json" type="s" direction="out"/></method>
  <method name="WindowFrame"><arg name="pid" type="u" direction="in"/><arg name="frame" type="ai" direction="out"/></method>
  <method name="Screenshot"><arg name="path" type="s" direction="in"/><arg name="saved" type="b" direction="out"/></method>
</interface></node>`;

class TestShell {
    // True once the overview is gone; the shell shows it when its startup
    // ends, so that must be over first.
    HideOverview() {
        if (Main.layoutManager._startingUp)
            return false;
        Main.overview.hide();
        return !Main.overview.visible;
    }

    Activate(pid) {
        const window = global.get_window_actors().map(actor => actor.meta_window)
            .find(candidate => candidate.get_pid() === pid);
        if (!window)
            return false;
        window.activate(global.get_current_time());
        return true;
    }

    FrontProcess() {
        const window = global.display.focus_window;
        return window ? window.get_pid() : 0;
    }

    // Every notice since the extension started, as JSON: title, body, the
    // labels of its buttons, its urgency and whether it showed as a banner.
    Notices() {
        return JSON.stringify(this._notices.map(({ notice, shown }) => ({
            title: notice.title, body: notice.bannerBodyText, buttons: notice.actions.map(action => action.label),
            urgency: notice.urgency, shown,
        })));
    }

    // x, y, width and height of the process's window as the user sees it;
    // empty when it has none.
    WindowFrame(pid) {
        const window = global.get_window_actors().map(actor => actor.meta_window)
            .find(candidate => candidate.get_pid() === pid);
        if (!window)
            return [];
        const frame = window.get_frame_rect();
        return [frame.x, frame.y, frame.width, frame.height];
    }

    ScreenshotAsync([path], invocation) {
        const file = Gio.File.new_for_path(path);
        const stream = file.replace(null, false, Gio.FileCreateFlags.NONE, null);
        new Shell.Screenshot().screenshot(false, stream, (shooter, result) => {
            let saved = false;
            try {
                saved = shooter.screenshot_finish(result)[0] !== undefined;
            } catch (error) {
                logError(error, 'Screenshot');
            }
            stream.close(null);
            invocation.return_value(new GLib.Variant('(b)', [saved]));
        });
    }

    // Each notice once, as it was added, and whether the shell showed it
    // as a banner; told as they are when asked (the daemon fills them in
    // after adding them).
    _watchNotices(source) {
        const add = notice => {
            if (!this._notices.some(seen => seen.notice === notice))
                this._notices.push({ notice, shown: false });
        };
        source.connect('notification-added', (_source, notice) => add(notice));
        source.connect('notification-show', (_source, notice) => {
            add(notice);
            this._notices.find(seen => seen.notice === notice).shown = true;
        });
    }

    enable() {
        this._notices = [];
        Main.messageTray.getSources().forEach(source => this._watchNotices(source));
        this._sourceAdded = Main.messageTray.connect('source-added', (_tray, source) => this._watchNotices(source));
        this._dbus = Gio.DBusExportedObject.wrapJSObject(INTERFACE_XML, this);
        this._dbus.export(Gio.DBus.session, OBJECT_PATH);
        this._name = Gio.bus_own_name_on_connection(Gio.DBus.session, BUS_NAME, Gio.BusNameOwnerFlags.NONE, null, null);
    }

    disable() {
        Main.messageTray.disconnect(this._sourceAdded);
        Gio.bus_unown_name(this._name);
        this._dbus.unexport();
    }
}

function init() {
    return new TestShell();
}
