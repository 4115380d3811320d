/*
 * Shows a caught exception in a modal dialog. The raw text picks the route: one containing
 * CTB_ONLINE goes to a separate screen of inconsistencies and leaves this dialog closed, a lost
 * connection gets a wording kept here, and the rest is worded by a database function. The raw text
 * is stored before the dialog opens, because the copy command takes it from there while the user
 * reads the friendlier one. The same form can serve one message after another, so text and size
 * are set afresh before it is shown.
 */
#include "U_Erro.h"

#include "framework/U_ProcessarContabilizacaoInconsistencia.h"
#include "platform/core/Exception.h"
#include "platform/db/Query.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

TF_Erro *F_Erro = nullptr;

QString MensagemDoErro(const std::exception &e)
{
    // The pointer form of the cast gives null for another exception type instead of throwing, so
    // both families pass through here.
    if (const auto *ex = dynamic_cast<const core::Exception *>(&e))
        return ex->message();
    return QString::fromUtf8(e.what());
}

TF_Erro::TF_Erro(QWidget *parent)
    : ui::Form(parent)
{
    setObjectName(QStringLiteral("F_Erro"));
    resize(460, 220);

    Image1 = new QLabel(this);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxCritical).pixmap(48, 48));
    Image1->setAlignment(Qt::AlignTop | Qt::AlignHCenter);
    Image2 = new QLabel(this);
    Image2->setObjectName(QStringLiteral("Image2"));
    Image2->setFixedHeight(4);
    Image2->setStyleSheet(QStringLiteral("background-color: #b22222;"));

    Memo1 = new QPlainTextEdit(this);
    Memo1->setObjectName(QStringLiteral("Memo1"));
    Memo1->setReadOnly(true);
    Memo1->setFrameShape(QFrame::NoFrame);
    // The editor's own menu gives way to PopupMenu1, opened by the customContextMenuRequested
    // connection below.
    Memo1->setContextMenuPolicy(Qt::CustomContextMenu);
    QFont memoFont = Memo1->font();
    memoFont.setPointSize(11);
    Memo1->setFont(memoFont);

    SpeedButton1 = new QPushButton(this);
    SpeedButton1->setObjectName(QStringLiteral("SpeedButton1"));
    SpeedButton1->setCursor(Qt::PointingHandCursor);
    // Enter is left to Fechar1's short-cut, so the button does not claim it as an automatic
    // default.
    SpeedButton1->setAutoDefault(false);
    SpeedButton1->setMinimumWidth(90);

    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    Copiarinformaestcnicas1 = PopupMenu1->addAction(QString());
    Copiarinformaestcnicas1->setObjectName(QStringLiteral("Copiarinformaestcnicas1"));
    Fechar1 = PopupMenu1->addAction(QString());
    Fechar1->setObjectName(QStringLiteral("Fechar1"));
    // Enter closes the dialog wherever the focus is, as the menu item's short-cut.
    Fechar1->setShortcuts({QKeySequence(Qt::Key_Return), QKeySequence(Qt::Key_Enter)});
    Fechar1->setShortcutContext(Qt::WindowShortcut);
    // A pop-up menu's action has no live short-cut while it belongs only to the closed menu;
    // adding it to the form makes Enter work.
    addAction(Fechar1);

    auto *body = new QHBoxLayout;
    body->addWidget(Image1);
    body->addWidget(Memo1, 1);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(SpeedButton1);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(Image2);
    layout->addLayout(body, 1);
    layout->addLayout(buttons);

    ui::on(SpeedButton1, &QPushButton::clicked, this, [this](bool) { SpeedButton1Click(); });
    ui::on(Fechar1, &QAction::triggered, this, [this](bool) { SpeedButton1Click(); });
    ui::on(Copiarinformaestcnicas1, &QAction::triggered, this, [this](bool) { Copiarinformaestcnicas1Click(); });
    ui::on(Memo1, &QWidget::customContextMenuRequested, this,
           [this](const QPoint &at) { PopupMenu1->popup(Memo1->mapToGlobal(at)); });
    // Comes last because it writes to the button and to both menu actions, which were created
    // without text.
    retranslate();
}

void TF_Erro::retranslate()
{
    setWindowTitle(tr("Mensagem"));
    SpeedButton1->setText(tr("&OK"));
    Copiarinformaestcnicas1->setText(tr("Copiar informações técnicas"));
    Fechar1->setText(tr("Fechar"));
}

void TF_Erro::Translate(QObject *, const std::exception &E)
{
    const QString mensagem = MensagemDoErro(E);
    // Tested first: this route returns before sMensagemTecnica is set, so the earlier technical
    // text stays as it was.
    if (mensagem.contains(QLatin1String("CTB_ONLINE"))) {
        TranslateContabil();
        return;
    }
    sMensagemTecnica = mensagem;
    // The server that words the other errors may be the one that is gone: a lost connection is told
    // here, in the user's language, with what to do.
    if (const auto *perdida = dynamic_cast<const db::EConnectionLost *>(&E)) {
        Memo1->setPlainText(MensagemConexaoPerdida(perdida->restored()));
    } else {
        try {
            db::Query q(QStringLiteral("Data_Base"));
            q.setSql(QStringLiteral("select norva.pkg_erro.mensagem_erro(:1) mensagem from dual"));
            // Bound as a parameter, so quotes inside the message cannot break the statement.
            q.paramByName(QStringLiteral("1")).setAsString(mensagem);
            q.open();
            Memo1->setPlainText(q.fieldByName(QStringLiteral("mensagem")).asString());
        } catch (const db::EConnectionLost &perdida) {
            // The connection can also drop during this very query; the local wording then replaces
            // the one the server could not give.
            Memo1->setPlainText(MensagemConexaoPerdida(perdida.restored()));
        }
    }
    // The measure needs the final text, and ShowModal waits for the user, so the order is text,
    // size, show.
    AjustaAoTexto();
    ShowModal();
}

void TF_Erro::AjustaAoTexto()
{
    // Each message starts from the design's size, and the dialog never grows past the plant's screen.
    resize(460, 220);
    // A hidden form does not lay itself out after a resize; without this the editor's rectangle
    // below would still be that of the previous size.
    layout()->activate();
    // Not shown yet, the editor has laid out its frame but not its viewport.
    const QRect area = Memo1->contentsRect();
    const int margem = int(std::ceil(Memo1->document()->documentMargin()));
    const QFontMetrics fm(Memo1->font());
    // The width decides where lines wrap; 100000 is only ample height. With a text of 200, line
    // spacing 20, margin 4 and an area of 150, falta is 200 + 20 + 8 - 150 = 78, and the dialog
    // grows from 220 to 298.
    const QRect texto = fm.boundingRect(QRect(0, 0, area.width() - 2 * margem, 100000), Qt::TextWordWrap, Memo1->toPlainText());
    // A line more than the text: the editor breaks its lines a little narrower than the measure.
    const int falta = texto.height() + fm.lineSpacing() + 2 * margem - area.height();
    // Zero or less means the text fits and the design's height stays. A text needing more than 900
    // is scrolled in the editor.
    if (falta > 0)
        resize(width(), std::min(height() + falta, 900));
}

QString TF_Erro::MensagemConexaoPerdida(bool restored) const
{
    if (restored)
        return tr("A conexão com o servidor do banco de dados caiu e foi refeita. A operação em andamento não foi "
                  "gravada, e a tela foi recarregada do servidor.\n\n"
                  "Confira os dados na tela e repita a operação (leitura, pesagem ou gravação).");
    return tr("Não há conexão com o servidor do banco de dados. O que estava sendo gravado não foi gravado, e a tela "
              "mostra os dados lidos do servidor antes da queda.\n\n"
              "Verifique o cabo de rede desta estação e se o servidor está ligado; se o problema continuar, chame o "
              "suporte. Quando o servidor voltar, repita a operação: a conexão é refeita sozinha.");
}

// Has the server record the inconsistencies, shows them if the screen's query finds rows, then
// clears them whether or not showing them failed. An exception from the first call leaves before
// there is anything to release.
void TF_Erro::TranslateContabil()
{
    db::Query q(QStringLiteral("Data_Base"));
    q.setSql(QStringLiteral("BEGIN") + QStringLiteral("  NORVA_FIS.PKG_INCONSISTENCIA_CONTABIL.grava_inconsistencia;")
             + QStringLiteral("END;"));
    q.execSql();

    TF_ProcessarContabilizacaoInconsistencia *tela = nullptr;
    // Holds tela by reference, so it sees the form created later; if CreateForm throws, Release is
    // given the null.
    auto limpa = [&] {
        ui::TApplication::Release(tela);
        q.setSql(QStringLiteral("BEGIN") + QStringLiteral("  NORVA_FIS.PKG_INCONSISTENCIA_CONTABIL.zera_inconsistencia;")
                 + QStringLiteral("  DELETE NORVA_FIS.INCONSISTENCIA_CONTABILIZACAO;") + QStringLiteral("END;"));
        q.execSql();
    };
    try {
        tela = ui::TApplication::instance().CreateForm<TF_ProcessarContabilizacaoInconsistencia>();
        // Closing and reopening runs the query again, so the test for rows sees what the procedure
        // has just recorded.
        tela->Q_Inconsistencia->close();
        tela->Q_Inconsistencia->open();
        if (!tela->Q_Inconsistencia->isEmpty())
            tela->ShowModal();
    } catch (...) {
        // Cleans up before the error goes on to the caller. An exception from the clean-up itself
        // would replace the one being handled.
        limpa();
        throw;
    }
    limpa();
}

void TF_Erro::SpeedButton1Click()
{
    setModalResult(ui::mrOk);
}

void TF_Erro::Copiarinformaestcnicas1Click()
{
    // Joins what the user saw with the raw text, so that support can match the two.
    QApplication::clipboard()->setText(QStringLiteral("****** Mensagem Exibida ******\n") + Memo1->toPlainText()
                                       + QStringLiteral("\n\n****** Mensagem Técnica ******\n") + sMensagemTecnica);
}
