#include "control_gallery.h"

#include "ui/widgets/vo_badge.h"
#include "ui/widgets/vo_banner.h"
#include "ui/widgets/vo_button.h"
#include "ui/widgets/vo_checkbox.h"
#include "ui/widgets/vo_dense_list.h"
#include "ui/widgets/vo_dialog.h"
#include "ui/widgets/vo_empty_state.h"
#include "ui/widgets/vo_icon_button.h"
#include "ui/widgets/vo_inspector.h"
#include "ui/widgets/vo_key_hint.h"
#include "ui/widgets/vo_link_button.h"
#include "ui/widgets/vo_menu.h"
#include "ui/widgets/vo_qr_code.h"
#include "ui/widgets/vo_secret_field.h"
#include "ui/widgets/vo_segmented.h"
#include "ui/widgets/vo_select.h"
#include "ui/widgets/vo_sheet.h"
#include "ui/widgets/vo_strength_meter.h"
#include "ui/widgets/vo_surface.h"
#include "ui/widgets/vo_switch.h"
#include "ui/widgets/vo_tabs.h"
#include "ui/widgets/vo_tag.h"
#include "ui/widgets/vo_text.h"
#include "ui/widgets/vo_text_field.h"
#include "ui/widgets/vo_toasts.h"

#include "widget_test_support.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QVBoxLayout>

#include <gmock/gmock.h>

namespace quorindal::test {

namespace {

void noop() {}

QWidget* section(QGridLayout* grid, int row, int column, const QString& title, int span = 1) {
  auto* box = new QWidget;
  auto* layout = new QVBoxLayout(box);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(8);
  layout->addWidget(new VoText(title, [](const Vo& v) { return v.type.title(); }));
  grid->addWidget(box, row, column, 1, span, Qt::AlignTop);
  return box;
}

QHBoxLayout* line(QWidget* section) {
  auto* row = new QHBoxLayout;
  row->setSpacing(8);
  static_cast<QVBoxLayout*>(section->layout())->addLayout(row);
  return row;
}

void add(QWidget* section, QWidget* w) { static_cast<QVBoxLayout*>(section->layout())->addWidget(w); }

VoButton* button(const QString& label, VoButtonVariant variant, const char* state) {
  auto* b = new VoButton(label, state == QLatin1String("disabled") ? std::function<void()>() : noop, variant);
  if (state == QLatin1String("busy")) b->setBusy(true);
  if (state == QLatin1String("hovered")) hoverEnter(b);
  if (state == QLatin1String("pressed")) {
    hoverEnter(b);
    sendKey(b, QEvent::KeyPress, Qt::Key_Space);
  }
  return b;
}

struct GalleryHost {
  QString id, name, address, group;
  qint64 port;
};

}  // namespace

QWidget* buildControlGallery() {
  auto* page = new VoSurface;
  page->setFill([](const VoColors& c) { return c.background; });
  auto* grid = new QGridLayout(page);
  grid->setContentsMargins(24, 24, 24, 24);
  grid->setHorizontalSpacing(32);
  grid->setVerticalSpacing(28);

  // Buttons: every variant in every state.
  QWidget* buttons = section(grid, 0, 0, "Buttons");
  const std::pair<VoButtonVariant, QString> variants[] = {{VoButtonVariant::primary, "Primary"},
                                                          {VoButtonVariant::secondary, "Secondary"},
                                                          {VoButtonVariant::ghost, "Ghost"},
                                                          {VoButtonVariant::danger, "Danger"}};
  for (const auto& [variant, name] : variants) {
    QHBoxLayout* row = line(buttons);
    for (const char* state : {"idle", "hovered", "pressed", "disabled", "busy"})
      row->addWidget(button(name, variant, state));
    row->addStretch();
  }
  QHBoxLayout* extra = line(buttons);
  auto* small = new VoButton("Small", noop, VoButtonVariant::secondary);
  small->setSmall(true);
  auto* withIcon = new VoButton("New host", noop, VoButtonVariant::primary);
  withIcon->setIcon(VoGlyph::plus);
  auto* focused = new VoButton("Focused", noop, VoButtonVariant::secondary);
  focused->setFocus();
  extra->addWidget(small);
  extra->addWidget(withIcon);
  extra->addWidget(focused);
  extra->addWidget(new VoLinkButton("Forgot password?", noop));
  auto* mutedLink = new VoLinkButton("Muted link & more", noop);
  mutedLink->setMuted(true);
  extra->addWidget(mutedLink);
  extra->addStretch();
  QHBoxLayout* icons = line(buttons);
  icons->addWidget(new VoIconButton(VoGlyph::copy, "Copy", noop));
  auto* hovered = new VoIconButton(VoGlyph::more, "More", noop);
  hoverEnter(hovered);
  icons->addWidget(hovered);
  auto* active = new VoIconButton(VoGlyph::eye, "Shown", noop);
  active->setActive(true);
  icons->addWidget(active);
  auto* danger = new VoIconButton(VoGlyph::close, "Delete", noop);
  danger->setDanger(true);
  icons->addWidget(danger);
  icons->addWidget(new VoIconButton(VoGlyph::paste, "Disabled"));
  icons->addStretch();

  // Chips, switches, checkboxes.
  QWidget* chips = section(grid, 0, 1, "Chips, switches, checkboxes");
  QHBoxLayout* chipRow = line(chips);
  chipRow->addWidget(new VoKeyHint("Ctrl K"));
  chipRow->addWidget(new VoTag("production"));
  chipRow->addWidget(new VoTag("eu-west & co", noop));
  chipRow->addWidget(new VoBadge("primary"));
  chipRow->addWidget(new VoBadge("12", true));
  chipRow->addStretch();
  add(chips, new VoSwitch(
                 true, [](bool) {}, "Reconnect automatically", QString("Retry with backoff after a drop")));
  add(chips, new VoSwitch(
                 false, [](bool) {}, "Keep sessions"));
  add(chips, new VoSwitch(true, {}, "Locked on (disabled)"));
  add(chips, new VoSwitch(false, {}, "Locked off (disabled)"));
  QHBoxLayout* checks = line(chips);
  checks->addWidget(new VoCheckbox(
      true, [](bool) {}, QString("Remember this device")));
  checks->addWidget(new VoCheckbox(
      false, [](bool) {}, QString("Unchecked")));
  checks->addWidget(new VoCheckbox(true, [](bool) {}));
  checks->addWidget(new VoCheckbox(false, {}));
  checks->addStretch();

  // Banners.
  QWidget* banners = section(grid, 1, 0, "Banners");
  add(banners, new VoBanner("Sessions from your other device are kept for 24 hours.", VoGlyph::info, QString("Show"),
                            noop, VoBannerTone::neutral));
  add(banners, new VoBanner("The vault locks in 1 minute.", VoGlyph::warning, std::nullopt, {}, VoBannerTone::warn));
  add(banners, new VoBanner(QString("Connection lost: the host did not answer the keep-alive. ").repeated(3),
                            VoGlyph::error, QString("Retry"), noop, VoBannerTone::bad));

  // Tabs, segmented, select.
  QWidget* switching = section(grid, 1, 1, "Tabs, segmented, select");
  QHBoxLayout* tabRow = line(switching);
  tabRow->addWidget(new VoTabs({{"Hosts"}, {"Identities"}, {"Keys"}, {"Logs"}}, 1, [](int) {}));
  tabRow->addWidget(new VoTabs(
      {{"Data"}, {"Structure"}, {"Query"}}, 0, [](int) {}, true));
  tabRow->addStretch();
  QHBoxLayout* segRow = line(switching);
  auto* engines =
      new VoSegmented<QString>({"pg", "my", "maria"}, "pg", {"PostgreSQL", "MySQL", "MariaDB"}, [](const QString&) {});
  engines->setSegmentsEnabled(QList<bool>{true, true, false});
  segRow->addWidget(engines);
  segRow->addWidget(new VoSegmented<int>({0, 1}, 1, {"Light", "Dark"}));
  segRow->addStretch();
  QHBoxLayout* selects = line(switching);
  std::vector<VoMenuItem<QString>> groups = {{"prod", "Production", VoGlyph::dot, QColor(0xE5, 0x48, 0x4D)},
                                             {"lab", "Lab", VoGlyph::dot, QColor(0x3E, 0x9B, 0x4F)}};
  auto* chosen = new VoSelect<QString>;
  chosen->setItems(groups);
  chosen->setValue(QString("prod"));
  auto* placeholder = new VoSelect<QString>;
  placeholder->setItems(groups);
  placeholder->setPlaceholder(QString("Choose a group"));
  auto* disabled = new VoSelect<QString>;
  disabled->setItems(groups);
  disabled->setValue(QString("lab"));
  disabled->setEnabledSelect(false);
  auto* monoSmall = new VoSelect<QString>;
  monoSmall->setItems({{"25", "25 rows"}, {"100", "100 rows"}});
  monoSmall->setValue(QString("100"));
  monoSmall->setMono(true);
  monoSmall->setSmall(true);
  for (QWidget* w : {static_cast<QWidget*>(chosen), static_cast<QWidget*>(placeholder), static_cast<QWidget*>(disabled),
                     static_cast<QWidget*>(monoSmall)}) {
    selects->addWidget(w);
  }
  auto* menu = new VoSurface;
  menu->setFill([](const VoColors& c) { return c.raised; });
  menu->setBorder([](const VoColors& c) { return c.line; }, VoSurface::all);
  menu->setRadius(VoRadius::surface);
  auto* menuLayout = new QVBoxLayout(menu);
  menuLayout->setContentsMargins(1, 1, 1, 1);
  auto* panel = new VoMenuPanel(
      {VoMenuRow{false, "Open in new tab", VoGlyph::plus, std::nullopt, false, std::nullopt, QString("↵")},
       VoMenuRow{false, "Copy ssh command", VoGlyph::copy, std::nullopt, false, QString("ssh ada@10.0.0.4")},
       VoMenuRow{true}, VoMenuRow{false, "Move to Production", VoGlyph::dot, QColor(0xE5, 0x48, 0x4D)},
       VoMenuRow{false, "Delete host", VoGlyph::close, std::nullopt, true}});
  menuLayout->addWidget(panel);
  menu->setFixedSize(panel->sizeHint() + QSize(2, 2));
  add(switching, menu);

  // Text fields.
  QWidget* fields = section(grid, 2, 0, "Text fields");
  VoTextFieldOptions hinted;
  hinted.label = QString("Host name");
  hinted.hint = QString("web-1.example.net");
  hinted.help = QString("A name or an address");
  add(fields, new VoTextField(hinted));
  VoTextFieldOptions filled;
  filled.label = QString("Port");
  filled.error = QString("Ports run from 1 to 65535");
  filled.inputFormatters = digitsOnly();
  auto* port = new VoTextField(filled);
  port->setText("70000");
  add(fields, port);
  VoTextFieldOptions secret;
  secret.label = QString("Passphrase");
  secret.obscure = true;
  secret.copyable = true;
  secret.pasteable = true;
  secret.mono = true;
  auto* pass = new VoTextField(secret);
  pass->setText("correct horse battery staple");
  add(fields, pass);
  VoTextFieldOptions off;
  off.label = QString("Disabled");
  off.enabled = false;
  off.pasteable = true;
  auto* disabledField = new VoTextField(off);
  disabledField->setText("read only");
  add(fields, disabledField);
  VoTextFieldOptions notes;
  notes.label = QString("Notes");
  notes.hint = QString("Anything worth remembering");
  notes.maxLines = 4;
  notes.minLines = 3;
  add(fields, new VoTextField(notes));
  VoTextFieldOptions recovery;
  recovery.label = QString("Recovery key");
  recovery.mono = true;
  recovery.inputFormatters = {recoveryKeyInputFilter()};
  auto* key = new VoTextField(recovery);
  key->setText(formatRecoveryKeyInput("abcdefghjkmnpqrstvwxyz0123456789"));
  add(fields, key);

  // Secrets, strength, QR.
  QWidget* secrets = section(grid, 2, 1, "Secrets, strength, QR code");
  add(secrets, new VoSecretField("Password", QString("hunter2"), true));
  auto* revealed = new VoSecretField(
      "Private key",
      QString("-----BEGIN OPENSSH PRIVATE KEY-----\nb3BlbnNzaC1rZXktdjEAAAAA\n-----END OPENSSH PRIVATE KEY-----"), true,
      true, true, QString("Anyone who sees this key can sign in as you."));
  revealed->toggleReveal();
  add(secrets, revealed);
  add(secrets, new VoSecretField("Locked vault", QString("secret"), false));
  add(secrets, new VoSecretField("No value", std::nullopt, true));
  for (const char* p : {"", "hgkwmzpt", "aB3$kQ9!", "aB3$kQ9!mZ7#", "aB3$kQ9!mZ7#x"})
    add(secrets, new VoStrengthMeter(p));
  QHBoxLayout* qrRow = line(secrets);
  qrRow->addWidget(
      new VoQrCode("otpauth://totp/Quorindal:ada@example.net?secret=JBSWY3DPEHPK3PXP", 168, "Authenticator"));
  qrRow->addWidget(new VoQrCode(QString(8000, 'x'), 96, "Too long"));
  qrRow->addStretch();

  // Dense list.
  QWidget* listSection = section(grid, 3, 0, "Dense list");
  auto* list = new VoDenseList<GalleryHost>;
  VoColumn<GalleryHost> name{"name", "Name", [](const GalleryHost& h) { return VoCellText{h.name}; }};
  name.sortKey = [](const GalleryHost& h) -> std::optional<VoSortKey> { return h.name; };
  name.flex = 2;
  VoColumn<GalleryHost> address{"address", "Address", [](const GalleryHost& h) { return VoCellText{h.address, true}; }};
  VoColumn<GalleryHost> port_{"port", "Port", [](const GalleryHost& h) {
                                return VoCellText{QString::number(h.port), true, true};
                              }};
  port_.width = 64;
  port_.alignEnd = true;
  port_.sortKey = [](const GalleryHost& h) -> std::optional<VoSortKey> { return h.port; };
  list->setColumns({name, address, port_});
  list->setLeading([](QPainter& p, const QRectF& r, const GalleryHost&, const Vo& vo) {
    voDrawGlyph(p, VoGlyph::dot, QRectF(r.left() + 8, r.center().y() - 4, 8, 8), vo.colors.success);
  });
  list->setGroups({{"prod",
                    "Production",
                    {{"a", "web-1", "10.0.0.4", "prod", 22}, {"b", "db & cache", "10.0.0.9", "prod", 5432}},
                    QColor(0xE5, 0x48, 0x4D)},
                   {"lab", "Lab", {{"c", "pi", "192.168.1.20", "lab", 2222}, {"d", "nas", "192.168.1.30", "lab", 22}}},
                   {"old", "Archive", {{"e", "legacy", "172.16.0.2", "old", 22}}}});
  list->setIdOf([](const GalleryHost& h) { return h.id; });
  list->setSelected({"b"});
  list->setSort(QString("name"), true);
  list->setOnSort([](const QString&, bool) {});
  list->setCollapsed({"old"});
  list->setFixedHeight(300);
  add(listSection, list);

  // Inspector.
  QWidget* inspectorSection = section(grid, 3, 1, "Inspector");
  auto* body = new QWidget;
  auto* bodyLayout = new QVBoxLayout(body);
  bodyLayout->setContentsMargins(0, 0, 0, 0);
  bodyLayout->addWidget(new VoSectionTitle("Connection"));
  bodyLayout->addWidget(new VoKeyValue("Address", "10.0.0.4:22", true));
  bodyLayout->addWidget(
      new VoKeyValue("Fingerprint", "SHA256:2f1e0c9b8a7d6e5f4c3b2a1908f7e6d5c4b3a2918f7e6d5c4", true, true));
  bodyLayout->addWidget(
      new VoField("User", new VoTextField(VoTextFieldOptions{}), QString("Leave empty for your local user")));
  auto* actionRow = new VoActionRow(new VoText("Two-factor sign-in", [](const Vo& v) { return v.type.body(); }),
                                    {new VoButton("Enable", noop, VoButtonVariant::secondary)});
  bodyLayout->addWidget(actionRow);
  auto* inspector = new VoInspector(
      "web-1", QString("ada@10.0.0.4"), body, noop, {new VoIconButton(VoGlyph::more, "More", noop)},
      new VoEditorFooter({"Save", "Cancel", noop, noop, QString("Delete"), noop, true, "Unsaved changes"}));
  inspector->setFixedHeight(420);
  add(inspectorSection, inspector);

  // Empty, loading, error.
  QWidget* states = section(grid, 4, 0, "Empty, loading and error states", 2);
  auto* stateRow = line(states);
  auto* empty = new VoEmptyState({"No hosts", QString("Add a server to connect to it in one click."),
                                  QString("New host"), noop, QString("Import"), noop});
  empty->setFixedSize(420, 300);
  stateRow->addWidget(empty);
  auto* skeleton = new VoSkeletonRows(6, QString("Loading"));
  skeleton->setFixedWidth(520);
  stateRow->addWidget(skeleton, 0, Qt::AlignTop);
  auto* error = new VoErrorState("Error", "Permission denied while listing /var/log/journal.", "Retry", noop);
  error->setFixedSize(420, 300);
  stateRow->addWidget(error);
  stateRow->addStretch();
  return page;
}

QWidget* buildOverlayGallery() {
  auto* window = new VoSurface;
  window->setFill([](const VoColors& c) { return c.background; });
  window->resize(900, 560);
  auto* layout = new QVBoxLayout(window);
  layout->setContentsMargins(24, 24, 24, 24);
  layout->addWidget(new VoBanner("The screen under the barrier", VoGlyph::info));
  layout->addWidget(new VoSkeletonRows(8));
  layout->addStretch();
  return window;
}

}  // namespace quorindal::test
