/*
 * Proves a typed user name and password by opening a second database connection with them, built
 * on the parameters of the connection named Data_Base. The key handlers lead from the name box to
 * the password box and on to SpeedButton2, and SpeedButton2Click runs the check and leaves its
 * result in Conectou. Only a proven login reaches the base class's handler; a refused one gets a
 * message and another try. The destructor forgets the password and closes the second connection,
 * so Conectou and Usuario have to be read before the form is released.
 */
#include "U_VerificaSenha.h"

#include "platform/core/Log.h"
#include "platform/db/Database.h"
#include "platform/db/Query.h"
#include "session/U_NORVA.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPainter>
#include <QPainterPath>
#include <QValidator>

namespace {

// Converts what is typed or pasted to one letter case, as it is typed.
class CaseValidator : public QValidator
{
public:
    CaseValidator(bool upper, QObject *parent) : QValidator(parent), m_upper(upper) {}
    State validate(QString &input, int &) const override
    {
        // Rewriting the input is the validator's whole purpose: it answers Acceptable for any
        // text, so no keystroke is refused. With m_upper set, "maria" becomes "MARIA".
        input = m_upper ? QLocale().toUpper(input) : QLocale().toLower(input);
        return Acceptable;
    }

private:
    bool m_upper;
};

// A padlock drawn at the size of the dialog's image.
QPixmap cadeado()
{
    QPixmap pixmap(48, 48);
    // A new pixmap starts with undefined contents, so it is cleared before the first stroke.
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(90, 90, 90), 5));
    p.setBrush(Qt::NoBrush);
    // Angles are in sixteenths of a degree: 180 * 16 from zero is the upper half of the ellipse.
    // It ends at half height, y = 4 + 13 = 17, where the two straight lines take over.
    p.drawArc(QRect(13, 4, 22, 26), 0, 180 * 16);
    p.drawLine(13, 17, 13, 22);
    p.drawLine(35, 17, 35, 22);
    p.setPen(QPen(QColor(120, 90, 20), 1));
    p.setBrush(QColor(222, 178, 52));
    // Drawn after the shackle, so the body, which starts at y = 21, covers the ends of the lines
    // that reach y = 22.
    p.drawRoundedRect(QRect(7, 21, 34, 24), 4, 4);
    p.setBrush(QColor(60, 45, 10));
    p.setPen(Qt::NoPen);
    p.drawEllipse(QPoint(24, 31), 4, 4);
    p.drawRect(QRect(22, 32, 4, 8));
    return pixmap;
}

// Leaves exactly one line for the name: all earlier ones go, whatever their letter case, and the
// new one is appended. The "=" belongs to the prefix so that a longer name with the same beginning
// is not removed too.
void setParam(QStringList &params, const QString &name, const QString &value)
{
    const QString prefix = name + u'=';
    params.removeIf([&](const QString &line) { return line.startsWith(prefix, Qt::CaseInsensitive); });
    params << prefix + value;
}

} // namespace

TF_VerificaSenha::TF_VerificaSenha(QWidget *parent)
    : TFilter5(parent)
    , Database_Login(std::make_unique<db::Database>(QStringLiteral("Database_Senha")))
    , Query1(std::make_unique<db::Query>(QStringLiteral("Data_Base")))
{
    setObjectName(QStringLiteral("F_VerificaSenha"));
    Query1->setSql(QStringLiteral("SELECT /*PRG #4760*/ * FROM DUAL"));

    auto *grid = new QGridLayout(clientArea());
    grid->setContentsMargins(12, 12, 12, 12);
    grid->setHorizontalSpacing(10);
    Image1 = new QLabel(clientArea());
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setPixmap(cadeado());
    Image1->setAlignment(Qt::AlignTop | Qt::AlignHCenter);
    Label1 = new QLabel(clientArea());
    Label1->setObjectName(QStringLiteral("Label1"));
    Label2 = new QLabel(clientArea());
    Label2->setObjectName(QStringLiteral("Label2"));
    Label3 = new QLabel(clientArea());
    Label3->setObjectName(QStringLiteral("Label3"));
    Usuario = new QLineEdit(clientArea());
    Usuario->setObjectName(QStringLiteral("Usuario"));
    // A line edit does not own its validator; making the box the parent deletes both together.
    Usuario->setValidator(new CaseValidator(true, Usuario));
    Senha = new QLineEdit(clientArea());
    Senha->setObjectName(QStringLiteral("Senha"));
    Senha->setValidator(new CaseValidator(false, Senha));
    Senha->setEchoMode(QLineEdit::Password);
    Senha->setStyleSheet(QStringLiteral("lineedit-password-character: 42"));  // "*"
    Label2->setBuddy(Usuario);
    Label3->setBuddy(Senha);

    grid->addWidget(Image1, 0, 0, 3, 1);
    grid->addWidget(Label1, 0, 1, 1, 2);
    grid->addWidget(Label2, 1, 1);
    grid->addWidget(Usuario, 1, 2);
    grid->addWidget(Label3, 2, 1);
    grid->addWidget(Senha, 2, 2);
    grid->setColumnMinimumWidth(2, 160);
    setTabOrder(Usuario, Senha);

    ui::on(Usuario, &QLineEdit::editingFinished, this, [this] { UsuarioExit(); });
    // The labels have no text until this call, so it comes after they are created.
    TF_VerificaSenha::retranslate();
}

void TF_VerificaSenha::retranslate()
{
    TFilter5::retranslate();
    setWindowTitle(tr("Login"));
    Label1->setText(tr("Digite o nome do usuário e a senha"));
    Label2->setText(tr("Usuário"));
    Label3->setText(tr("Senha"));
}

TF_VerificaSenha::~TF_VerificaSenha()
{
    // The destructor body runs before the members and child widgets are destroyed, so the box and
    // the connection still exist here.
    EsqueceSenha();
    Database_Login->close();
}

void TF_VerificaSenha::EsqueceSenha()
{
    Senha->setText(QString());  // a new text also drops the undo history
    // Matches the form in which setParam writes the line, and takes out every password line in the
    // list.
    Database_Login->params.removeIf(
        [](const QString &line) { return line.startsWith(QLatin1String("PASSWORD="), Qt::CaseInsensitive); });
}

void TF_VerificaSenha::FormShow()
{
    Usuario->setText(UsuarioBanco());
    // A result left from an earlier showing must not count for this one.
    Conectou = false;
    if (Senha->isVisible() && Senha->isEnabled())
        Senha->setFocus(Qt::OtherFocusReason);
}

void TF_VerificaSenha::UsuarioExit()
{
    // The same conversion as the validator's, applied when editing ends; a name already in
    // capitals stays as it is.
    Usuario->setText(QLocale().toUpper(Usuario->text()));
}

// Offers the key to the handler of the focused box first. A handler marks a key as used by setting
// it to null, and only a key still set goes on to the base class.
void TF_VerificaSenha::FormKeyPress(QChar &key)
{
    QWidget *focused = focusWidget();
    if (focused == Usuario)
        UsuarioKeyPress(key);
    else if (focused == Senha)
        SenhaKeyPress(key);
    if (!key.isNull())
        TFilter5::FormKeyPress(key);
}

void TF_VerificaSenha::UsuarioKeyPress(QChar &key)
{
    if (key == u'\r') {
        key = QChar();
        // Focus given with the Tab reason selects the box's text, so typing replaces an earlier
        // password.
        Senha->setFocus(Qt::TabFocusReason);
    } else if (key == QChar(0x1B)) {
        key = QChar();
        SpeedButton2->click();
    }
}

void TF_VerificaSenha::SenhaKeyPress(QChar &key)
{
    if (key == u'\r' || key == QChar(0x1B)) {
        // Cleared before the click, because the click runs the whole check, message box included,
        // before it returns.
        key = QChar();
        SpeedButton2->click();
    }
}

void TF_VerificaSenha::SpeedButton2Click()
{
    const QString usuario = Usuario->text();
    const QString senha = Senha->text();
    try {
        Query1->close();
        Query1->open();
        // When the name or password is empty nothing is opened below, and this close is what makes
        // connected() answer false.
        Database_Login->close();
        const db::Database &principal = db::Database::byName(QStringLiteral("Data_Base"));
        // Starts from all the main connection's parameters. The user name and password must be
        // replaced before opening, or the check would prove the main login instead of the typed
        // one.
        Database_Login->params = principal.params;
        setParam(Database_Login->params, QStringLiteral("SERVER NAME"), principal.paramValue(QStringLiteral("SERVER NAME")));
        setParam(Database_Login->params, QStringLiteral("USER NAME"), usuario);
        setParam(Database_Login->params, QStringLiteral("PASSWORD"), senha);
        // Without a name and a password the client library would fall back on the workstation's
        // own login and password file: that proves nothing about who is typing.
        if (!usuario.isEmpty() && !senha.isEmpty())
            Database_Login->open();
    } catch (...) {
        // Whatever the reason, the answer is the same message.
        core::logIgnoredError("Checking a login");
    }

    // Exceptions end in the log above, so the state of the connection itself decides the outcome.
    if (Database_Login->connected()) {
        // Set before the base class's handler runs, so the result is in place whatever that
        // handler does with the form.
        Conectou = true;
        TFilter5::SpeedButton2Click();
    } else {
        Conectou = false;
        ui::MessageDlg(QStringLiteral("Senha e usuário não combinam !"), ui::MsgDlgType::Error, ui::mbOK);
        Senha->setFocus(Qt::OtherFocusReason);
    }
}
