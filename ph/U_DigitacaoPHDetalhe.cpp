/*
 * Runs the screen where the halves of one chamber opening receive their pH, weight and
 * disqualifications. The constructor builds the widgets and wires queries and ports; FormShow
 * loads settings and halves, then opens the devices. A label makes its half the current row, and
 * pH readings and confirmed weights are posted on that row. The before-post handler checks the
 * change and stamps the list's header record, and the after-post handler writes to the server.
 * These paths share the current row, that header record and flags that silence the handlers during
 * group ticking, so the order of flags and posts matters.
 */
#include "U_DigitacaoPHDetalhe.h"

#include "devices/U_RotinaBalanca.h"
#include "framework/C_PesquisaGlobal5.h"
#include "framework/C_PesquisaMultiplaSelecao.h"
#include "framework/MediaPlayer.h"
#include "framework/U_MensagemPadrao.h"
#include "framework/U_VerificaSenha.h"
#include "ph/InstrucoesPH.h"
#include "ph/PainelCamaraVisao.h"
#include "ph/U_DigitacaoPHDetalheBaixaManual.h"
#include "ph/U_DigitacaoPHDetalheBalanca.h"
#include "ph/U_DigitacaoPHDetalheEstorno.h"
#include "platform/core/DateTime.h"
#include "platform/core/Exception.h"
#include "platform/core/Format.h"
#include "platform/core/ScopeGuards.h"
#include "platform/serial/ClientSocket.h"
#include "platform/serial/DataPacket.h"
#include "platform/serial/SerialPort.h"
#include "platform/ui/Application.h"
#include "platform/ui/Form.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Sound.h"
#include "session/U_NORVA.h"

#include <QApplication>
#include <QCheckBox>
#include <QFile>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScopeGuard>
#include <QScopedValueRollback>
#include <QSettings>
#include <QThread>
#include <QToolButton>
#include <QVBoxLayout>

#include <cmath>
#include <limits>
#include <memory>
#include <optional>

// A plain pointer that owns nothing. The destructor sets it back to null when it still points at
// the screen being destroyed, and leaves it alone when it points at another instance.
TF_DigitacaoPHDetalhe *F_DigitacaoPHDetalhe = nullptr;

namespace {

// The tare's display: three decimals with the workstation's separators.
const QString kFormatoTara = QStringLiteral(",0.000");

// Both refusals are shown by ValidaRegistroExpedido, which returns false after telling the user.
// Its callers therefore abort without a second message.
const QString kOperacaoExpedida = QStringLiteral("Operação não permitida! Carcaça já foi Expedida!");
const QString kOperacaoDesossada =
    QStringLiteral("Operação não permitida! Carcaça já foi Desossada ou Cancelada no Sistema!");

// The selected row's colours: white on the system's highlight blue (colour value 6956042).
const QColor kCorSelecao(0x0A, 0x24, 0x6A);

// Whether two field values differ, Null being a value of its own.
bool Diferentes(const core::Variant &a, const core::Variant &b)
{
    // Null and empty count as the same blank value: two blanks do not differ, while a blank
    // against a filled value does. Handling blanks first also keeps the conversions below from
    // running on them.
    if (a.isNullOrEmpty() || b.isNullOrEmpty())
        return a.isNullOrEmpty() != b.isNullOrEmpty();
    // Numbers are compared by value, so an integer 6 and a floating 6.0 are equal even if their
    // texts would not be.
    if (a.isNumeric() && b.isNumeric())
        return a.toDouble() != b.toDouble();
    return a.toString() != b.toString();
}

// A pH as a message shows it: in the workstation's format, and never longer than a pH can be.
QString TextoPH(double ph)
{
    // Up to four integer digits are shown plainly, so 5.8 reads 5.80. From 10000 on the exponent
    // form is used, because a garbage value such as 1E300 would otherwise fill the message with
    // hundreds of digits.
    return std::abs(ph) < 10000 ? core::FormatFloat(QStringLiteral("0.00"), ph) : core::FormatFloat(QStringLiteral("0.00E+00"), ph);
}

QLabel *Rotulo(const QString &texto, QWidget *parent)
{
    auto *l = new QLabel(texto, parent);
    return l;
}

QToolButton *BotaoPequeno(const QString &nome, const QString &texto, const QString &dica, QWidget *parent)
{
    auto *b = new QToolButton(parent);
    b->setObjectName(nome);
    b->setText(texto);
    b->setToolTip(dica);
    // Without a focus policy a click leaves the cursor in the field being edited, and the button
    // stays out of the Tab chain. That is why these small buttons do not appear in the
    // constructor's tab order.
    b->setFocusPolicy(Qt::NoFocus);
    return b;
}

QPushButton *Botao(const QString &nome, const QString &texto, QWidget *parent)
{
    auto *b = new QPushButton(texto, parent);
    b->setObjectName(nome);
    // Reached with Tab like every control; a click leaves the focus (and a pending edit) where it is.
    b->setFocusPolicy(Qt::TabFocus);
    // Qt makes push buttons inside a dialog auto-default, so Enter could press one of them. On
    // this screen Enter already has work to do: it saves a typed pH and ends a typed barcode.
    b->setAutoDefault(false);
    return b;
}

// The glyphs of B_Edit: a pencil to allow editing the status, the pencil struck through to stop it.
QPixmap GlifoEdicao(bool riscado)
{
    QPixmap glifo(16, 16);
    // A new pixmap starts with undefined contents, so it is cleared before anything is painted on
    // it.
    glifo.fill(Qt::transparent);
    QPainter p(&glifo);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(0x80, 0x50, 0x10), 3, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(4, 12), QPointF(12, 4));
    p.setPen(QPen(Qt::black, 1));
    p.drawLine(QPointF(2, 14), QPointF(4, 12));
    if (riscado) {
        p.setPen(QPen(QColor(0xC0, 0, 0), 2));
        p.drawLine(QPointF(2, 2), QPointF(14, 14));
    }
    return glifo;
}

// Draws the light as a disc: the radius of 7 is half the 14-pixel side that the labels passed here
// are fixed to, so another size needs another radius. The tooltip carries the same state in words,
// for those who cannot tell green from red.
void Led(QLabel *led, bool ativo)
{
    led->setStyleSheet(ativo ? QStringLiteral("background:#00C000; border-radius:7px;")
                             : QStringLiteral("background:#C00000; border-radius:7px;"));
    led->setToolTip(ativo ? QStringLiteral("Ativo") : QStringLiteral("Inativo"));
}

} // namespace

// The build order matters. montaGrade returns the button column that montaPesagem fills, and the
// tab order can only be set once the widgets it names exist. Lista gives access to the list's
// header record, line query and shipping check, so the detail works on the list's own data rather
// than on a copy of the header.
TF_DigitacaoPHDetalhe::TF_DigitacaoPHDetalhe(QWidget *owner, const TListaAberturaCamara &lista)
    : TF_DetailGrid5(owner)
    , Lista(lista)
    , objBalanca(std::make_unique<TBalanca>())
{
    setObjectName(QStringLiteral("F_DigitacaoPHDetalhe"));
    // The plant's workstations show 1280 × 1024: the screen takes most of it.
    resize(1270, 940);
    // Openings are made by the server only: the detail never inserts one.
    B_Novo->hide();
    Novo1->setVisible(false);

    auto *principal = new QVBoxLayout(clientArea());
    principal->setContentsMargins(4, 4, 4, 4);
    montaCabecalho(principal);
    QVBoxLayout *lado = montaGrade(principal);
    montaPerifericos();
    montaPesagem(lado);
    montaAnomalias(principal);

    Q_ParametroGado.setSql(InstrucoesPH::ParametroGado());

    // The listener calls RecarregarItens with false when the connection is lost and with true when
    // it is back. If no database is registered under the query's name, nothing is listened to and
    // the items are not reloaded by themselves.
    if (db::Database *base = db::Database::find(Q_Historico_Abertura_Camara_Item.databaseName))
        m_aoMudarConexao = base->onConnectionChange([this](bool conectado) { RecarregarItens(conectado); });

    // Follows the layout from the header down to the disqualifications. MostrarPainelCamara later
    // inserts the chamber view's button between the grid and btnMarcarTodos, so moving either of
    // those two also concerns that method.
    ui::setTabOrder({cxDBDateEditFechamento, DBEditSequenciaFechamento, DBEdit2, cxDBDateEditAbertura, DBEditSequenciaAbertura,
                     DBCheckMaturacao, cxDBDateEditInicioColeta, cxDBDateEditFimColeta, edtCodBar, cxGrid1DBTableView1,
                     btnMarcarTodos, btnDesmarcarTodos, btnInverterTodos, cmbLinha, edtTara, btnAbrirPesagem, btnEstorno, btnSegundaVia,
                     btnConfirma, chkPesagemAuto, btnBalanca, btnBaixarCarcaca, grdAnomalias, RBCamara, RbPH, btnAdicionaAnomalia,
                     btnExcluiAnomalia});
    // The screen opens on the items, where the readings go; the header is a Shift+Tab away.
    FirstTabField = cxGrid1DBTableView1;
    retranslate();
}

void TF_DigitacaoPHDetalhe::montaCabecalho(QVBoxLayout *principal)
{
    // Builds the prompt line, the hidden progress bar, the header panel, the reader lights and the
    // typed-barcode panel. The header controls are bound to the list's data source, so what is
    // typed here becomes a pending edit of the list's current record until that record is saved.
    lblMensagem = new QLabel(clientArea());
    lblMensagem->setObjectName(QStringLiteral("lblMensagem"));
    lblMensagem->setStyleSheet(QStringLiteral("font-size:16pt; font-weight:bold; color:#000080;"));
    principal->addWidget(lblMensagem);
    Gauge1 = new QProgressBar(clientArea());
    Gauge1->setObjectName(QStringLiteral("Gauge1"));
    Gauge1->hide();
    principal->addWidget(Gauge1);

    // Header of the opening.
    Panel1 = new QFrame(clientArea());
    Panel1->setObjectName(QStringLiteral("Panel1"));
    Panel1->setFrameShape(QFrame::StyledPanel);
    auto *cab = new QGridLayout(Panel1);
    cab->setContentsMargins(6, 4, 6, 4);
    cab->setVerticalSpacing(2);
    ui::DataSource *ds = Lista.DS_MainTable;
    auto dataHora = [&](const QString &nome, const QString &campo) {
        auto *e = new ui::DBDateTimeEdit(Panel1);
        e->setObjectName(nome);
        e->setDisplayFormat(QStringLiteral("dd/MM/yyyy HH:mm:ss"));
        e->setDataSource(ds);
        e->setDataField(campo);
        return e;
    };
    auto edit = [&](const QString &nome, const QString &campo) {
        auto *e = new ui::DBEdit(Panel1);
        e->setObjectName(nome);
        e->setDataSource(ds);
        e->setDataField(campo);
        return e;
    };
    auto texto = [&](const QString &nome) {
        auto *l = new QLabel(Panel1);
        l->setObjectName(nome);
        l->setFrameShape(QFrame::Panel);
        l->setFrameShadow(QFrame::Sunken);
        // As wide as its text, never cut: an inspector's or a chamber's whole name.
        l->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
        return l;
    };
    // Gives a date field its two buttons and hands them back through the reference parameters. The
    // click handlers capture the field name by value, because the strings passed here are gone
    // when the user clicks. Both handlers put the header into edit first, since a field can only
    // be changed in an editing dataset.
    auto limpaAgora = [&](QToolButton *&limpa, QToolButton *&agora, const QString &nome, ui::DBDateTimeEdit *e,
                          const QString &campo) {
        limpa = BotaoPequeno(QStringLiteral("btnLimpa") + nome, QStringLiteral("X"), QStringLiteral("Limpar"), Panel1);
        agora = BotaoPequeno(QStringLiteral("btnAgora") + nome, QStringLiteral("..."), QStringLiteral("Agora"), Panel1);
        ui::on(limpa, &QToolButton::clicked, this, [this, campo](bool) {
            db::Query &q = MainTableLista();
            q.edit();
            q.fieldByName(campo).clear();
        });
        ui::on(agora, &QToolButton::clicked, this, [this, campo](bool) {
            db::Query &q = MainTableLista();
            q.edit();
            // The time comes from DataHoraServidor, the same source as the automatic collection
            // stamps in the item's before-post handler, so times set by button and by reading can
            // be compared with each other.
            q.fieldByName(campo).setAsDateTime(DataHoraServidor());
        });
        Q_UNUSED(e);
    };

    DBTextDataAbate = texto(QStringLiteral("DBTextDataAbate"));
    lblCamara = Rotulo(QStringLiteral("Câmara"), Panel1);
    lblCamara->setObjectName(QStringLiteral("lblCamara"));
    DBEdit1 = edit(QStringLiteral("DBEdit1"), QStringLiteral("CODIGO_CAMARA"));
    DBEdit1->setFixedWidth(54);
    SpeedButton1 = BotaoPequeno(QStringLiteral("SpeedButton1"), QStringLiteral("..."), QString(), Panel1);
    DBTextCamara = texto(QStringLiteral("DBTextCamara"));
    cxDBDateEditFechamento = dataHora(QStringLiteral("cxDBDateEditFechamento"), QStringLiteral("DATA_FECHAMENTO_CAMARA"));
    limpaAgora(btnLimpaFechamento, btnAgoraFechamento, QStringLiteral("Fechamento"), cxDBDateEditFechamento,
               QStringLiteral("DATA_FECHAMENTO_CAMARA"));
    DBEditSequenciaFechamento = edit(QStringLiteral("DBEditSequenciaFechamento"), QStringLiteral("SEQUENCIA_FECHAMENTO"));
    cxDBDateEditAbertura = dataHora(QStringLiteral("cxDBDateEditAbertura"), QStringLiteral("DATA_ABERTURA_CAMARA"));
    DBEditSequenciaAbertura = edit(QStringLiteral("DBEditSequenciaAbertura"), QStringLiteral("SEQUENCIA_ABERTURA"));
    DBEdit2 = edit(QStringLiteral("DBEdit2"), QStringLiteral("CODIGO_ENTIDADE"));
    DBEdit2->setFixedWidth(54);
    SpeedButton2 = BotaoPequeno(QStringLiteral("SpeedButton2"), QStringLiteral("..."), QString(), Panel1);
    DBTextInspetor = texto(QStringLiteral("DBTextInspetor"));
    DBTextLinha = texto(QStringLiteral("DBTextLinha"));
    cxDBDateEditInicioColeta = dataHora(QStringLiteral("cxDBDateEditInicioColeta"), QStringLiteral("DATA_INICIO_COLETA"));
    limpaAgora(btnLimpaInicioColeta, btnAgoraInicioColeta, QStringLiteral("InicioColeta"), cxDBDateEditInicioColeta,
               QStringLiteral("DATA_INICIO_COLETA"));
    cxDBDateEditFimColeta = dataHora(QStringLiteral("cxDBDateEditFimColeta"), QStringLiteral("DATA_FIM_COLETA"));
    limpaAgora(btnLimpaFimColeta, btnAgoraFimColeta, QStringLiteral("FimColeta"), cxDBDateEditFimColeta,
               QStringLiteral("DATA_FIM_COLETA"));
    DBCheckMaturacao = new ui::DBCheckBox(Panel1);
    DBCheckMaturacao->setObjectName(QStringLiteral("DBCheckMaturacao"));
    DBCheckMaturacao->setText(QStringLiteral("Maturação"));
    DBCheckMaturacao->setDataSource(ds);
    DBCheckMaturacao->setDataField(QStringLiteral("MATURACAO"));

    // Packs up to four controls into one grid cell, skipping the null ones. The controls are
    // created on Panel1 and move into this wrapper, which has no parent itself until the grid
    // layout adopts it. The result must therefore be placed in a layout, or its controls would
    // disappear from the panel.
    auto par = [](QWidget *a, QWidget *b, QWidget *c = nullptr, QWidget *d = nullptr) {
        auto *w = new QWidget;
        auto *h = new QHBoxLayout(w);
        h->setContentsMargins(0, 0, 0, 0);
        h->setSpacing(2);
        for (QWidget *x : {a, b, c, d})
            if (x)
                h->addWidget(x);
        return w;
    };
    // Row by row, left to right: the order Tab and Enter follow; the collection times come last,
    // just above the items they stamp.
    int linha = 0;
    cab->addWidget(Rotulo(QStringLiteral("Data Abate"), Panel1), linha, 0);
    cab->addWidget(DBTextDataAbate, linha, 1);
    cab->addWidget(lblCamara, linha, 2);
    cab->addWidget(par(DBEdit1, SpeedButton1, DBTextCamara), linha, 3);
    cab->addWidget(Rotulo(QStringLiteral("Linha de Produção"), Panel1), linha, 4);
    cab->addWidget(DBTextLinha, linha, 5);
    ++linha;
    cab->addWidget(Rotulo(QStringLiteral("Data/Hora Fechamento"), Panel1), linha, 0);
    cab->addWidget(par(cxDBDateEditFechamento, btnLimpaFechamento, btnAgoraFechamento), linha, 1);
    cab->addWidget(Rotulo(QStringLiteral("Sequência Fechamento"), Panel1), linha, 2);
    cab->addWidget(DBEditSequenciaFechamento, linha, 3);
    ++linha;
    // The inspector's full name has a row of its own: beside the chamber's it widens the header past the screen.
    cab->addWidget(Rotulo(QStringLiteral("Inspetor de Qualidade"), Panel1), linha, 0);
    // Starts in column 1 and spans three columns, so the inspector's code, button and name share
    // the width that the rows above and below split into two fields and a label.
    cab->addWidget(par(DBEdit2, SpeedButton2, DBTextInspetor), linha, 1, 1, 3);
    ++linha;
    cab->addWidget(Rotulo(QStringLiteral("Data/Hora Abertura"), Panel1), linha, 0);
    cab->addWidget(cxDBDateEditAbertura, linha, 1);
    cab->addWidget(Rotulo(QStringLiteral("Sequência Abertura"), Panel1), linha, 2);
    cab->addWidget(DBEditSequenciaAbertura, linha, 3);
    cab->addWidget(DBCheckMaturacao, linha, 5);
    ++linha;
    cab->addWidget(Rotulo(QStringLiteral("Data Início Coleta"), Panel1), linha, 0);
    cab->addWidget(par(cxDBDateEditInicioColeta, btnLimpaInicioColeta, btnAgoraInicioColeta), linha, 1);
    cab->addWidget(Rotulo(QStringLiteral("Data Final Coleta"), Panel1), linha, 2);
    cab->addWidget(par(cxDBDateEditFimColeta, btnLimpaFimColeta, btnAgoraFimColeta), linha, 3);
    ++linha;
    // The names (chamber, line, inspector) take the room the sequences and times do not need.
    cab->setColumnStretch(1, 1);
    cab->setColumnStretch(3, 1);
    cab->setColumnStretch(5, 4);

    // Reader lights.
    ComLed3 = new QLabel(Panel1);
    ComLed3->setObjectName(QStringLiteral("ComLed3"));
    ComLed3->setFixedSize(14, 14);
    lblLedLeitorEtiqueta = Rotulo(QStringLiteral("Status Conexão Leitor Código Barra"), Panel1);
    lblLedLeitorEtiqueta->setObjectName(QStringLiteral("lblLedLeitorEtiqueta"));
    ComLedPH = new QLabel(Panel1);
    ComLedPH->setObjectName(QStringLiteral("ComLedPH"));
    ComLedPH->setFixedSize(14, 14);
    lblLedLeitorPH = Rotulo(QStringLiteral("Status Conexão Leitor PH"), Panel1);
    lblLedLeitorPH->setObjectName(QStringLiteral("lblLedLeitorPH"));
    // Both lights start red. They turn green only through the opened signal of their port, so a
    // port that fails to open keeps the right colour without further code.
    Led(ComLed3, false);
    Led(ComLedPH, false);
    PlayerOK1 = new TMediaPlayer(Panel1);
    PlayerOK1->setObjectName(QStringLiteral("PlayerOK1"));
    // The players are given fixed paths here, and FormShow disables a player whose file does not
    // exist. TocarSomOK and TocarSomLeitura then beep instead of playing.
    PlayerOK1->FileName = QStringLiteral("C:\\Work\\Ok.wav");
    PlayerOK1->hide();
    PlayerOK2 = new TMediaPlayer(Panel1);
    PlayerOK2->setObjectName(QStringLiteral("PlayerOK2"));
    PlayerOK2->FileName = QStringLiteral("c:\\work\\chimes.wav");
    PlayerOK2->hide();
    auto *luzes = new QHBoxLayout;
    luzes->addWidget(ComLed3);
    luzes->addWidget(lblLedLeitorEtiqueta);
    luzes->addSpacing(20);
    luzes->addWidget(ComLedPH);
    luzes->addWidget(lblLedLeitorPH);
    luzes->addStretch();
    cab->addLayout(luzes, linha, 0, 1, 6);
    principal->addWidget(Panel1);

    // Typed barcode.
    pnlCodigoBarra = new QFrame(clientArea());
    pnlCodigoBarra->setObjectName(QStringLiteral("pnlCodigoBarra"));
    auto *cb = new QHBoxLayout(pnlCodigoBarra);
    cb->setContentsMargins(0, 0, 0, 0);
    Label28 = Rotulo(QStringLiteral("Código Barras"), pnlCodigoBarra);
    Label28->setObjectName(QStringLiteral("Label28"));
    cb->addWidget(Label28);
    edtCodBar = new QLineEdit(pnlCodigoBarra);
    edtCodBar->setObjectName(QStringLiteral("edtCodBar"));
    // Longer than the 16 characters LerCodigoBarras accepts. A code of 20 characters therefore
    // reaches the length check whole and is refused, instead of being cut down to 16 characters
    // that might pass.
    edtCodBar->setMaxLength(30);
    // Its focus-out (and the closing date's) reaches eventFilter through the form's filter of the
    // whole application: a filter of its own as well would run the exit twice.
    cb->addWidget(edtCodBar);
    cb->addStretch();
    // Hidden until AbrirLeitorCodigoBarras finds that the station's barcode reader is not a serial
    // one. A reader that types like a keyboard, or the user, then fills the edit.
    pnlCodigoBarra->hide();
    principal->addWidget(pnlCodigoBarra);

    ui::on(SpeedButton2, &QToolButton::clicked, this, [this](bool) { SpeedButton2Click(); });
    DBEdit2->onExit = [this](QObject *) { DBEdit2Exit(); };
}

QVBoxLayout *TF_DigitacaoPHDetalhe::montaGrade(QVBoxLayout *principal)
{
    // Items and their buttons; montaPesagem adds the weighing group beside them.
    auto *meio = new QHBoxLayout;
    // Builds the items grid, the chamber view beside it and the column of selection buttons, and
    // wires the items query to its handlers. The button column is returned unfinished, because
    // montaPesagem still adds the weighing group and its buttons to it.
    cxGrid1DBTableView1 = new ui::DBGrid(clientArea());
    cxGrid1DBTableView1->setObjectName(QStringLiteral("cxGrid1DBTableView1"));
    cxGrid1DBTableView1->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed
                                         | QAbstractItemView::AnyKeyPressed | QAbstractItemView::SelectedClicked);
    meio->addWidget(cxGrid1DBTableView1, 1);
    pnlPainelCamara = new TPainelCamaraVisao(clientArea());
    pnlPainelCamara->hide();
    meio->addWidget(pnlPainelCamara);
    Q_LimitesDestinos.setSql(InstrucoesPH::LimitesDestinos());
    auto *lado = new QVBoxLayout;
    Image1 = new QLabel(clientArea());
    Image1->setObjectName(QStringLiteral("Image1"));
    // Image1 and Image2 are never shown. They only hold the two glyphs that B_Edit switches
    // between: the plain pencil while the status column is locked, the struck-through one while it
    // can be edited.
    Image1->setPixmap(GlifoEdicao(false));
    Image1->hide();
    Image2 = new QLabel(clientArea());
    Image2->setObjectName(QStringLiteral("Image2"));
    Image2->setPixmap(GlifoEdicao(true));
    Image2->hide();
    B_Edit = BotaoPequeno(QStringLiteral("B_Edit"), QString(), QStringLiteral("Ativar Edição da coluna Status"), clientArea());
    B_Edit->setIcon(Image1->pixmap());
    B_Edit->setCheckable(false);
    btnMarcarTodos = Botao(QStringLiteral("btnMarcarTodos"), QStringLiteral("Selecionar Todos"), clientArea());
    btnDesmarcarTodos = Botao(QStringLiteral("btnDesmarcarTodos"), QStringLiteral("Desmarcar Todos"), clientArea());
    btnInverterTodos = Botao(QStringLiteral("btnInverterTodos"), QStringLiteral("Inverter Seleção"), clientArea());
    for (QWidget *w : std::initializer_list<QWidget *>{B_Edit, btnMarcarTodos, btnDesmarcarTodos, btnInverterTodos})
        lado->addWidget(w);
    meio->addLayout(lado);
    principal->addLayout(meio, 3);

    const QStringList sql = InstrucoesPH::Itens();
    Q_Historico_Abertura_Camara_Item.setSql(sql);
    // With cached updates a post changes only the local rows, and nothing reaches the server until
    // applyUpdates runs in the after-post handler. This is what lets a refused write be dropped
    // with cancelUpdates, and what lets ticks be posted without a server write. Only the modify
    // statement is set here, none for inserting or deleting a half.
    Q_Historico_Abertura_Camara_Item.cachedUpdates = true;
    Q_Historico_Abertura_Camara_Item.updateObject = &Upd_Historico_Abertura_Camara_Item;
    Upd_Historico_Abertura_Camara_Item.modifySql = InstrucoesPH::GravaItem();
    Q_VersaoItens.setSql(InstrucoesPH::VersaoItens());
    Q_ItensAlterados.setSql(InstrucoesPH::ItensAlterados());
    // The two handlers split the work of a post. The first may still refuse it by aborting, the
    // second sends it to the server. Both return at once while v_selecionando_registros is set.
    Q_Historico_Abertura_Camara_Item.beforePost = [this](db::Query &) { Q_Historico_Abertura_Camara_ItemBeforePost(); };
    Q_Historico_Abertura_Camara_Item.afterPost = [this](db::Query &) { Q_Historico_Abertura_Camara_ItemAfterPost(); };
    Q_Historico_Abertura_Camara_Item.defineField(QStringLiteral("SELECIONADO")).onChange = [this](db::Field &f) {
        SelecionaRegistro(f.asString());
    };
    db::Field &conferir = Q_Historico_Abertura_Camara_Item.defineField(QStringLiteral("CONFERIR_PESAGEM"));
    // Validation runs first and can refuse the change by aborting; the change handler then posts
    // the tick at once. During group ticking the change handler is skipped, because marcaTodos
    // does its own edit and post for each row.
    conferir.onValidate = [this](db::Field &f) { Q_Historico_Abertura_Camara_ItemCONFERIR_PESAGEMValidate(f); };
    conferir.onChange = [this](db::Field &f) {
        if (!v_selecionando_registros)
            cxGgridConferirPesagem(f.asString());
    };

    cxGrid1DBTableView1->setQuery(&Q_Historico_Abertura_Camara_Item);
    // SELECIONADO must stay the first column, since cxGrid1DBTableView1CustomDrawCell recognises
    // the tick by column 0. The hidden id column is not decoration: the group actions on
    // disqualifications read ids from the grid's model. The weight and checking columns are shown
    // or hidden later, by HabilitarPesagem and FormShow.
    cxGrid1DBTableView1->setColumns({
        {.name = QStringLiteral("cxGrid1DBTableView1SELECIONADO"), .fieldName = QStringLiteral("SELECIONADO"),
         .caption = QStringLiteral("..."), .checkBox = true, .width = 30},
        {.name = QStringLiteral("cxGrid1DBTableView1LOTE_SEQ_BANDA"), .fieldName = QStringLiteral("LOTE_SEQ_BANDA"),
         .caption = QStringLiteral("Lote/Sequência/Banda"), .readOnly = true, .width = 150},
        {.name = QStringLiteral("cxGrid1DBTableView1NUMERO_DIA"), .fieldName = QStringLiteral("NUMERO_DIA"),
         .caption = QStringLiteral("Nº D.I.A."), .readOnly = true, .width = 110},
        {.name = QStringLiteral("cxGrid1DBTableView1VALOR_PH"), .fieldName = QStringLiteral("VALOR_PH"),
         .caption = QStringLiteral("pH"), .displayFormat = QStringLiteral("0.00;(0.00)"), .width = 70},
        // "Status": a combo of the server's classification codes, editable only after B_Edit.
        {.name = QStringLiteral("cxGrid1DBTableView1RESULTADO_CLASSIFICACAO"), .fieldName = QStringLiteral("RESULTADO_CLASSIFICACAO"),
         .caption = QStringLiteral("Status"), .readOnly = true, .width = 60,
         .pickList = {QStringLiteral("EX"), QStringLiteral("NR"), QStringLiteral("NE")}},
        {.name = QStringLiteral("cxGrid1DBTableView1SIGLA_DESTINO"), .fieldName = QStringLiteral("SIGLA_DESTINO"),
         .caption = QStringLiteral("Procedência"), .readOnly = true, .width = 90},
        {.name = QStringLiteral("cxGrid1DBTableView1PESO_LIQUIDO"), .fieldName = QStringLiteral("PESO_LIQUIDO"),
         .caption = QStringLiteral("Peso Resfriado"), .visible = false, .readOnly = true,
         .displayFormat = QStringLiteral("##,###,##0.0"), .width = 100},
        {.name = QStringLiteral("cxGrid1DBTableView1ID_HIST_ABERTURA_CAMARA_ITEM"), .fieldName = QStringLiteral("ID_HIST_ABERTURA_CAMARA_ITEM"),
         .visible = false, .readOnly = true},
        {.name = QStringLiteral("cxGrid1DBTableView1ID_REGISTRO_ABATE"), .fieldName = QStringLiteral("ID_REGISTRO_ABATE"),
         .visible = false, .readOnly = true},
        {.name = QStringLiteral("cxGrid1DBTableView1BANDA"), .fieldName = QStringLiteral("BANDA"),
         .visible = false, .readOnly = true},
        {.name = QStringLiteral("cxGGridConferirPesagem"), .fieldName = QStringLiteral("CONFERIR_PESAGEM"),
         .caption = QStringLiteral("Conferir"), .visible = false, .checkBox = true, .width = 60},
    });
    // The status is classified by the server: it takes neither typing nor the cursor until B_Edit.
    cxGrid1DBTableView1->setColumnFocusable(colunaItem(QStringLiteral("RESULTADO_CLASSIFICACAO")), false);
    // Used for its side effect: the callback returns true in each of its branches, so no row is
    // refused, but asking it loads the disqualifications of the row about to be selected.
    cxGrid1DBTableView1->canSelectRow = [this](int row) { return cxGrid1DBTableView1CanFocusRecord(row); };
    // Only the pH column's text is judged here; text for the other columns is accepted. Returning
    // false refuses the text before it reaches the field.
    cxGrid1DBTableView1->acceptText = [this](int column, const QString &texto) {
        return column != colunaItem(QStringLiteral("VALOR_PH")) || PHDigitadoAceito(texto);
    };
    cxGrid1DBTableView1->customDrawCell = [this](int row, int column, QStyleOptionViewItem &option) {
        cxGrid1DBTableView1CustomDrawCell(row, column, option);
    };
    // Rows made current by the query (a read barcode, a reload) reload the disqualifications too;
    // not while the server is gone (the action that found it gone tells it, once), since the items
    // and the disqualifications are read again when the connection is back.
    connect(cxGrid1DBTableView1->gridModel(), &ui::QueryModel::currentRowChanged, this, [this](int row) {
        if (Q_HistoricoAnomalia.database().connectionLost())
            return;
        ui::guard(cxGrid1DBTableView1, [&] { cxGrid1DBTableView1CanFocusRecord(row); });
    });

    Q_ValidaCarcacaQuarteada.setSql(InstrucoesPH::ValidaCarcacaQuarteada());

    ui::on(B_Edit, &QToolButton::clicked, this, [this](bool) { B_EditClick(); });
    ui::on(btnMarcarTodos, &QPushButton::clicked, this, [this](bool) { btnMarcarTodosClick(); });
    ui::on(btnDesmarcarTodos, &QPushButton::clicked, this, [this](bool) { btnDesmarcarTodosClick(); });
    ui::on(btnInverterTodos, &QPushButton::clicked, this, [this](bool) { btnInverterTodosClick(); });
    return lado;
}

void TF_DigitacaoPHDetalhe::montaPerifericos()
{
    // Both readers created with the line settings the station parameters replace before opening.
    serial::PortSettings padrao;
    padrao.baudRate = 9600;
    padrao.dataBits = 8;
    padrao.parity = serial::Parity::None;
    padrao.stopBits = serial::StopBits::One;
    padrao.flowControl = serial::FlowControl::Hardware;
    // Creates the barcode and pH readers, each with a packet splitter, and connects four kinds of
    // event: opened and closed drive the light, a lost connection warns the inspector, and a
    // complete packet goes to its handler. The ports stay closed here; FormShow opens them once
    // the station's parameters are loaded.
    ComPortLeitor = new serial::SerialPort(this);
    ComPortLeitor->setObjectName(QStringLiteral("ComPortLeitor"));
    ComPortLeitor->setSettings(padrao);
    DataPacketLeitor = new serial::DataPacket(this);
    DataPacketLeitor->setObjectName(QStringLiteral("DataPacketLeitor"));
    ComPortLeitorPH = new serial::SerialPort(this);
    ComPortLeitorPH->setObjectName(QStringLiteral("ComPortLeitorPH"));
    ComPortLeitorPH->setSettings(padrao);
    DataPacketLeitorPH = new serial::DataPacket(this);
    DataPacketLeitorPH->setObjectName(QStringLiteral("DataPacketLeitorPH"));
    // The packets end at CR LF whatever the station says; the start string stays the station's.
    ui::on(ComPortLeitor, &serial::SerialPort::opened, this, [this] {
        DataPacketLeitor->setStopString(QByteArrayLiteral("\r\n"));
        ComPortAfterOpen(ComLed3);
    });
    ui::on(ComPortLeitor, &serial::SerialPort::closed, this, [this] { ComPortAfterClose(ComLed3); });
    ui::on(ComPortLeitorPH, &serial::SerialPort::opened, this, [this] {
        DataPacketLeitorPH->setStopString(QByteArrayLiteral("\r\n"));
        ComPortAfterOpen(ComLedPH);
    });
    ui::on(ComPortLeitorPH, &serial::SerialPort::closed, this, [this] { ComPortAfterClose(ComLedPH); });
    // A reader pulled out while open: its light is red already (closed); the inspector is told once,
    // and the port opens again by itself when the reader is back.
    ui::on(ComPortLeitor, &serial::SerialPort::connectionLost, this,
           [this](const QString &) { AvisarLeitorDesconectado(*ComPortLeitor, false); });
    ui::on(ComPortLeitorPH, &serial::SerialPort::connectionLost, this,
           [this](const QString &) { AvisarLeitorDesconectado(*ComPortLeitorPH, true); });
    ui::on(DataPacketLeitor, &serial::DataPacket::textPacket, this,
           [this](const QString &texto) { DataPacketLeitorPacket(texto); });
    ui::on(DataPacketLeitorPH, &serial::DataPacket::textPacket, this,
           [this](const QString &texto) { DataPacketLeitorPHPacket(texto); });
}

void TF_DigitacaoPHDetalhe::montaPesagem(QVBoxLayout *lado)
{
    // Builds the weighing group, its buttons, both ways of reaching the scale (serial port and
    // network socket) and the queries they need. No scale is opened here: ConfigurarBalanca does
    // that once a production line and a scale are known.
    grbPesagem = new QGroupBox(QStringLiteral("Pesagem"), clientArea());
    grbPesagem->setObjectName(QStringLiteral("grbPesagem"));
    auto *gp = new QGridLayout(grbPesagem);
    gp->addWidget(Rotulo(QStringLiteral("Linha Produção Tendal:"), grbPesagem), 0, 0, 1, 2);
    cmbLinha = new ui::DBLookupComboBox(grbPesagem);
    cmbLinha->setObjectName(QStringLiteral("cmbLinha"));
    cmbLinha->keyField = QStringLiteral("ID_LINHA_PRODUCAO");
    cmbLinha->listField = QStringLiteral("DESCRICAO");
    gp->addWidget(cmbLinha, 1, 0, 1, 2);
    gp->addWidget(Rotulo(QStringLiteral("O.P."), grbPesagem), 2, 0);
    txtOrdemProducao = new QLabel(grbPesagem);
    txtOrdemProducao->setObjectName(QStringLiteral("txtOrdemProducao"));
    txtOrdemProducao->setStyleSheet(QStringLiteral("font-weight:bold;"));
    gp->addWidget(txtOrdemProducao, 2, 1);
    gp->addWidget(Rotulo(QStringLiteral("Tara <F8>:"), grbPesagem), 3, 0);
    edtTara = new TNumEdit(grbPesagem);
    edtTara->setObjectName(QStringLiteral("edtTara"));
    edtTara->setDecimals(3);
    edtTara->setText(core::FormatFloat(kFormatoTara, 0));
    gp->addWidget(edtTara, 3, 1);

    pnlPesagem = new QFrame(grbPesagem);
    pnlPesagem->setObjectName(QStringLiteral("pnlPesagem"));
    pnlPesagem->setFrameShape(QFrame::Panel);
    pnlPesagem->setFrameShadow(QFrame::Sunken);
    pnlPesagem->setStyleSheet(QStringLiteral("QFrame#pnlPesagem { background:black; }"
                                             "QFrame#pnlPesagem QLabel { color:#00FF00; font-weight:bold; }"));
    auto *painel = new QGridLayout(pnlPesagem);
    auto valor = [this](const QString &nome) {
        auto *l = new QLabel(pnlPesagem);
        l->setObjectName(nome);
        l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        l->setStyleSheet(QStringLiteral("font-size:18pt;"));
        return l;
    };
    lblPesoBruto = Rotulo(QString(), pnlPesagem);
    lblPesoBruto->setObjectName(QStringLiteral("lblPesoBruto"));
    lblTara = Rotulo(QString(), pnlPesagem);
    lblTara->setObjectName(QStringLiteral("lblTara"));
    lblPesoLiquido = Rotulo(QString(), pnlPesagem);
    lblPesoLiquido->setObjectName(QStringLiteral("lblPesoLiquido"));
    txtPesoBruto = valor(QStringLiteral("txtPesoBruto"));
    txtTara = valor(QStringLiteral("txtTara"));
    txtPesoLiquido = valor(QStringLiteral("txtPesoLiquido"));
    painel->addWidget(lblPesoBruto, 0, 0);
    painel->addWidget(txtPesoBruto, 0, 1);
    painel->addWidget(lblTara, 1, 0);
    painel->addWidget(txtTara, 1, 1);
    painel->addWidget(lblPesoLiquido, 2, 0);
    painel->addWidget(txtPesoLiquido, 2, 1);
    lblPesagemDesativada = new QLabel(pnlPesagem);
    lblPesagemDesativada->setObjectName(QStringLiteral("lblPesagemDesativada"));
    lblPesagemDesativada->setAlignment(Qt::AlignCenter);
    lblPesagemDesativada->setStyleSheet(QStringLiteral("color:#FF4040; font-size:14pt;"));
    // Laid over the same three rows and two columns as the weights. Whoever shows this text must
    // blank the labels beneath it, as btnAbrirPesagemClick does by calling mostraPainel with empty
    // texts and no captions.
    painel->addWidget(lblPesagemDesativada, 0, 0, 3, 2);
    gp->addWidget(pnlPesagem, 4, 0, 1, 2);

    btnConfirma = Botao(QStringLiteral("btnConfirma"), QStringLiteral("<F5> - &Confirma"), grbPesagem);
    gp->addWidget(btnConfirma, 5, 0);
    LedConfirma = new QLabel(grbPesagem);
    LedConfirma->setObjectName(QStringLiteral("LedConfirma"));
    LedConfirma->setFixedSize(14, 14);
    gp->addWidget(LedConfirma, 5, 1, Qt::AlignLeft);
    chkPesagemAuto = new QCheckBox(QStringLiteral("Pesagem Automática"), grbPesagem);
    chkPesagemAuto->setObjectName(QStringLiteral("chkPesagemAuto"));
    gp->addWidget(chkPesagemAuto, 6, 0, 1, 2);
    lado->addWidget(grbPesagem);

    // The caption is also the state of the weighing: LerCodigoBarras, btnAbrirPesagemClick,
    // btnBalancaClick and pesagemAberta compare it with this exact text to know whether the
    // weighing is closed. Changing or translating it here alone would make them believe that the
    // weighing is open.
    btnAbrirPesagem = Botao(QStringLiteral("btnAbrirPesagem"), QStringLiteral("F1-&Abrir Pesagem"), clientArea());
    btnEstorno = Botao(QStringLiteral("btnEstorno"), QStringLiteral("F2-&E&storno"), clientArea());
    btnSegundaVia = Botao(QStringLiteral("btnSegundaVia"), QStringLiteral("F3-2a &Via Etq. Garrão"), clientArea());
    btnBalanca = Botao(QStringLiteral("btnBalanca"), QStringLiteral("F6-Balança"), clientArea());
    btnBaixarCarcaca = Botao(QStringLiteral("btnBaixarCarcaca"), QStringLiteral("F4-Baixar &Carcaça"), clientArea());
    for (QPushButton *b : {btnAbrirPesagem, btnEstorno, btnSegundaVia, btnBalanca, btnBaixarCarcaca})
        lado->addWidget(b);
    lado->addStretch();

    ComPortBalanca = new serial::SerialPort(this);
    ComPortBalanca->setObjectName(QStringLiteral("ComPortBalanca"));
    ComDataPacketBalanca = new serial::DataPacket(this);
    ComDataPacketBalanca->setObjectName(QStringLiteral("ComDataPacketBalanca"));
    ComDataPacketBalanca->setPort(ComPortBalanca);
    // The delivered text keeps its start and stop characters, so the weight and stability
    // positions set in ConfigurarLeituraPeso are counted with those characters present.
    ComDataPacketBalanca->setIncludeStrings(true);
    ClientSocketBalanca = new serial::ClientSocket(this);
    ClientSocketBalanca->setObjectName(QStringLiteral("ssClientBalanca"));

    qryTaraGrupoEspecie.setSql(InstrucoesPH::TaraGrupoEspecie());
    Q_Linha.setSql(InstrucoesPH::Linha());
    ds_Linha = new ui::DataSource(&Q_Linha, this);
    cmbLinha->setListSource(ds_Linha);
    Q_LinhaPadrao.setSql(InstrucoesPH::LinhaPadrao());
    Q_OPTendalAtiva.setSql(InstrucoesPH::OPTendalAtiva());
    Q_Parametro_Balanca.setSql(InstrucoesPH::ParametroBalanca());
    ds_ParametroBalanca = new ui::DataSource(&Q_Parametro_Balanca, this);
    Q_GravaPesagem.setSql(InstrucoesPH::GravaPesagem());
    Q_GravaEvidenciaPesagem.setSql(InstrucoesPH::GravaEvidenciaPesagem());
    Q_PesoAbate.setSql(InstrucoesPH::PesoAbate());
    Q_PermiteBaixaManual.setSql(InstrucoesPH::PermiteBaixaManual());
    Q_PermiteSegundaVia.setSql(InstrucoesPH::PermiteSegundaVia());
    Q_Campos.setSql(InstrucoesPH::CamposEtiqueta());

    // Qt emits activated only for a choice made by the user, not for a value set by code, which is
    // why HabilitarPesagem calls cmbLinhaClick itself. The query is moved to the chosen line
    // first, because cmbLinhaClick and what it calls read the line from the query's current row.
    ui::on(cmbLinha, &QComboBox::activated, this, [this](int) {
        Q_Linha.locate(QStringLiteral("ID_LINHA_PRODUCAO"), cmbLinha->keyValue());
        cmbLinhaClick();
    });
    ui::on(btnAbrirPesagem, &QPushButton::clicked, this, [this](bool) { btnAbrirPesagemClick(); });
    ui::on(btnEstorno, &QPushButton::clicked, this, [this](bool) { btnEstornoClick(); });
    ui::on(btnSegundaVia, &QPushButton::clicked, this, [this](bool) { btnSegundaViaClick(); });
    ui::on(btnConfirma, &QPushButton::clicked, this, [this](bool) { btnConfirmaClick(); });
    ui::on(btnBalanca, &QPushButton::clicked, this, [this](bool) { btnBalancaClick(); });
    ui::on(btnBaixarCarcaca, &QPushButton::clicked, this, [this](bool) { btnBaixarCarcacaClick(); });
    ui::on(ComDataPacketBalanca, &serial::DataPacket::textPacket, this, [this](const QString &texto) {
        if (parametroPeriferico.TerminalSemPortaSerial == 0)
            ProcessarLeituraBalanca(texto);
    });
    // Latin-1 turns each byte into exactly one character, so the fixed positions of the weight
    // within the scale's text are not shifted by bytes above 127.
    ui::on(ClientSocketBalanca, &serial::ClientSocket::dataReceived, this,
           [this](const QByteArray &dados) { ProcessarLeituraBalanca(QString::fromLatin1(dados)); });
    // A scale that is gone leaves no weight to confirm: its last reading is not today's half.
    const QString desconectada = QStringLiteral("Balança desconectada! Verifique o cabo ou a rede da balança.");
    // Holds the prompt that the disconnection warning covers. It is shared between two handlers
    // that outlive this method, hence the shared pointer captured by value rather than a local
    // variable.
    auto coberta = std::make_shared<QString>();
    // Turns the confirm off and shows the warning. The covered prompt is saved only when the
    // warning is not on screen yet: with two losses in a row, the second would otherwise save the
    // warning itself and the real prompt could not come back.
    auto balancaPerdida = [this, desconectada, coberta] {
        DesligaConfirmacao();
        if (lblMensagem->text() != desconectada)
            *coberta = lblMensagem->text();
        lblMensagem->setText(desconectada);
    };
    // Both connections come back by themselves; a scale that is back takes its warning away at once,
    // and the prompt it covered returns (one written meanwhile stays).
    auto balancaDeVolta = [this, desconectada, coberta] {
        if (lblMensagem->text() == desconectada)
            lblMensagem->setText(*coberta);
    };
    // Serial port and socket share the same pair of handlers. It does not matter which of them the
    // station uses: a loss on either shows the warning, and an opening on either takes it away.
    ui::on(ComPortBalanca, &serial::SerialPort::connectionLost, this, [balancaPerdida](const QString &) { balancaPerdida(); });
    ui::on(ClientSocketBalanca, &serial::ClientSocket::disconnected, this, balancaPerdida);
    ui::on(ComPortBalanca, &serial::SerialPort::opened, this, balancaDeVolta);
    ui::on(ClientSocketBalanca, &serial::ClientSocket::connected, this, balancaDeVolta);
}

void TF_DigitacaoPHDetalhe::montaAnomalias(QVBoxLayout *principal)
{
    // Builds the disqualification group of the current half. Its rows are added and removed by the
    // two buttons alone, the grid being read-only, and the radio button chosen decides both which
    // reasons are offered and which control point is recorded.
    grbDesclassificacao = new QGroupBox(QStringLiteral("Desclassificação"), clientArea());
    grbDesclassificacao->setObjectName(QStringLiteral("grbDesclassificacao"));
    auto *gd = new QHBoxLayout(grbDesclassificacao);
    grdAnomalias = new ui::DBGrid(grbDesclassificacao);
    grdAnomalias->setObjectName(QStringLiteral("grdAnomalias"));
    grdAnomalias->setReadOnly(true);
    grdAnomalias->setQuery(&Q_HistoricoAnomalia);
    grdAnomalias->setColumns({
        {.name = QStringLiteral("grdAnomaliasPonto"), .fieldName = QStringLiteral("DESCRICAO_PONTO_CONTROLE"),
         .caption = QStringLiteral("Ponto "), .readOnly = true},
        {.name = QStringLiteral("grdAnomaliasMotivo"), .fieldName = QStringLiteral("MOTIVO_DESCLASSIFICACAO"),
         .caption = QStringLiteral("Motivo Desclassificação"), .readOnly = true},
        {.name = QStringLiteral("grdAnomaliasResultado"), .fieldName = QStringLiteral("RESULTADO_CLASSIFICACAO"),
         .caption = QStringLiteral("Resultado Desclassificação"), .readOnly = true},
    });
    gd->addWidget(grdAnomalias, 1);
    auto *ga = new QVBoxLayout;
    RBCamara = new QRadioButton(QStringLiteral("Câmara"), grbDesclassificacao);
    RBCamara->setObjectName(QStringLiteral("RBCamara"));
    RBCamara->setChecked(true);
    RbPH = new QRadioButton(QStringLiteral("PH"), grbDesclassificacao);
    RbPH->setObjectName(QStringLiteral("RbPH"));
    btnAdicionaAnomalia = Botao(QStringLiteral("btnAdicionaAnomalia"), QStringLiteral("Incluir Anomalia"), grbDesclassificacao);
    btnExcluiAnomalia = Botao(QStringLiteral("btnExcluiAnomalia"), QStringLiteral("Excluir Anomalia"), grbDesclassificacao);
    for (QWidget *w : std::initializer_list<QWidget *>{RBCamara, RbPH, btnAdicionaAnomalia, btnExcluiAnomalia})
        ga->addWidget(w);
    ga->addStretch();
    gd->addLayout(ga);
    principal->addWidget(grbDesclassificacao, 1);

    // Disqualification queries.
    Q_HistoricoAnomalia.setSql(InstrucoesPH::HistoricoAnomalia());
    // Cached like the items: a post stays local until Q_HistoricoAnomaliaAfterPost applies it,
    // right after the before-post check has passed. An insert and a delete statement are set, but
    // none for modifying, since an added reason is not edited afterwards.
    Q_HistoricoAnomalia.cachedUpdates = true;
    Q_HistoricoAnomalia.updateObject = &updHistoricoAnomalia;
    updHistoricoAnomalia.insertSql = InstrucoesPH::InsereAnomalia();
    // The key is compared with its OLD_ value, the one the row was loaded with. The delete button
    // does not go through this statement; it executes Q_ExcluiAnomalia, which also receives the
    // carcass and the half.
    updHistoricoAnomalia.deleteSql = QStringList{
        QStringLiteral("delete /*PRG# 8011*/ from norva_pec.historico_anomalia"),
        QStringLiteral("where ID_HISTORICO_ANOMALIA = :OLD_ID_HISTORICO_ANOMALIA"),
    };
    Q_HistoricoAnomalia.beforePost = [this](db::Query &) { Q_HistoricoAnomaliaBeforePost(); };
    Q_HistoricoAnomalia.afterPost = [this](db::Query &) { Q_HistoricoAnomaliaAfterPost(); };
    // Each appended row gets its key from the database sequence before it is filled in, so the row
    // is complete when the insert is applied.
    Q_HistoricoAnomalia.onNewRecord = [this](db::Query &) { Q_HistoricoAnomaliaNewRecord(); };
    Q_ExcluiAnomalia.setSql(InstrucoesPH::ExcluiAnomalia());

    ui::on(btnAdicionaAnomalia, &QPushButton::clicked, this, [this](bool) { btnAdicionaAnomaliaClick(); });
    ui::on(btnExcluiAnomalia, &QPushButton::clicked, this, [this](bool) { btnExcluiAnomaliaClick(); });
}

TF_DigitacaoPHDetalhe::~TF_DigitacaoPHDetalhe()
{
    // Checked before clearing, so that destroying an old screen does not wipe the pointer to a
    // newer one.
    if (F_DigitacaoPHDetalhe == this)
        F_DigitacaoPHDetalhe = nullptr;
}

void TF_DigitacaoPHDetalhe::retranslate()
{
    TF_DetailGrid5::retranslate();
    setWindowTitle(QStringLiteral("Detalhes da Digitação de PH"));
}

db::Query &TF_DigitacaoPHDetalhe::MainTableLista() const
{
    // The header record lives in the list, not here. Both screens see the same edit state, so code
    // that changes a header field must first check that state or call edit, and a save or reload
    // made by the list shows up here at once.
    return *Lista.DS_MainTable->dataSet();
}

int TF_DigitacaoPHDetalhe::colunaItem(const QString &campo) const
{
    // Columns are looked up by field name rather than by a fixed position, so the order in
    // montaGrade can change without breaking the callers. The one exception is the tick in column
    // 0, as noted there.
    return cxGrid1DBTableView1->gridModel()->columnOfField(campo);
}

// ---------------------------------------------------------------------------------------------
// Showing, saving and closing

void TF_DigitacaoPHDetalhe::FormShow()
{
    // The steps depend on each other: the settings are read before the code that tests them, the
    // halves are opened before their disqualifications, and the station's peripheral parameters
    // are loaded before any port is opened. The weighing comes after the readers, because
    // ConfigurarBalanca loads those parameters again for the chosen scale.
    TF_DetailGrid5::FormShow();
    SelecionandoRegistro = false;

    db::Query &linha = *Lista.Q_LinhaProducao;
    Q_ParametroGado.close();
    Q_ParametroGado.paramByName(QStringLiteral("codigo_empresa"))
        .setValue(linha.fieldByName(QStringLiteral("CODIGO_EMPRESA")).value());
    Q_ParametroGado.open();

    // The checking column is offered only when the line's company has this setting at exactly 2;
    // with any other value, Null included, the column stays hidden.
    cxGrid1DBTableView1->setColumnVisible(colunaItem(QStringLiteral("CONFERIR_PESAGEM")),
                                          linha.fieldByName(QStringLiteral("BLOQUEIA_QUARTEIO_PESAGEM_CONF")).asInteger() == 2);

    // While true, a changed pH makes the after-post handler read the items again. Group ticking,
    // the weighing and the manual write-off switch it off for their duration, so that the rows do
    // not change under them.
    atualizandoPH = true;
    v_selecionando_registros = false;

    // At 1, reading a label weighs the half at once with its slaughter weight, through
    // PesarComPesoAbate; at 0 the weighing group is shown for the scale. The setting below at "A"
    // turns the weighing functions on.
    v_utiliza_peso_abate_quarteio = ValorConfiguracao(QStringLiteral("UTILIZA_PESO_ABATE_QUARTEIO")).toDouble();
    v_gerar_estoque_abate = ValorConfiguracao(QStringLiteral("GERAR_ESTOQUE_ABATE")).toString();
    v_guarda_evidencia_pesagem = ValorConfiguracao(QStringLiteral("GUARDA_EVIDENCIA_PESAGEM")).toDouble() == 1;
    PesoMinimoNovaPesagem = 20.0;

    for (QWidget *w : std::initializer_list<QWidget *>{lblCamara, DBEdit1, SpeedButton1, DBTextCamara})
        w->setEnabled(false);

    db::Query &abertura = MainTableLista();
    // These four labels are plain copies, not bound to the record, so they do not follow later
    // changes. DBEdit2Exit for this reason rewrites the inspector's name by hand after looking it
    // up.
    DBTextDataAbate->setText(core::DateToStr(abertura.fieldByName(QStringLiteral("DATA_ABATE")).asDateTime()));
    DBTextCamara->setText(abertura.fieldByName(QStringLiteral("DESCRICAO_CAMARA")).asString());
    DBTextInspetor->setText(abertura.fieldByName(QStringLiteral("NOME_ENTIDADE")).asString());
    DBTextLinha->setText(abertura.fieldByName(QStringLiteral("DESCRICAO_LINHA")).asString());

    // The opening's id is kept in this parameter for as long as the screen shows it. The reload
    // methods read it back from here to query the versions and the changed halves, and
    // RestaurarCarimbosColeta compares it with the header to be sure that both are the same
    // opening.
    Q_Historico_Abertura_Camara_Item.close();
    Q_Historico_Abertura_Camara_Item.paramByName(QStringLiteral("id_historico_abertura_camara"))
        .setValue(abertura.fieldByName(QStringLiteral("ID_HISTORICO_ABERTURA_CAMARA")).value());
    Q_Historico_Abertura_Camara_Item.open();
    Q_Historico_Abertura_Camara_Item.first();

    // The column, the tooltip and the glyph are put back to locked together. B_EditClick takes its
    // state from the column's read-only flag, so the three must agree or the button would announce
    // the opposite of what it does.
    cxGrid1DBTableView1->setColumnReadOnly(colunaItem(QStringLiteral("RESULTADO_CLASSIFICACAO")), true);
    B_Edit->setToolTip(QStringLiteral("Ativar Edição da coluna Status"));
    B_Edit->setIcon(Image1->pixmap());

    // Devices of the station.
    CarregarParametrizacaoPeriferico(Lista.empresaLinha->toInt(), NomeEstacao(), parametroPeriferico);
    pnlCodigoBarra->setVisible(false);
    // A station without serial ports shows no lights and lets the pH be typed. Otherwise the
    // barcode reader is opened, and typing a pH is allowed unless a serial pH meter is in use, so
    // that values come from one source or the other.
    if (parametroPeriferico.TerminalSemPortaSerial != 0) {
        for (QWidget *w : std::initializer_list<QWidget *>{ComLed3, lblLedLeitorEtiqueta, ComLedPH, lblLedLeitorPH})
            w->setVisible(false);
        PermitirDigitarPH(true);
    } else {
        AbrirLeitorCodigoBarras();
        ComLed3->setVisible(parametroPeriferico.TipoLeitor == QLatin1String("S"));
        lblLedLeitorEtiqueta->setVisible(parametroPeriferico.TipoLeitor == QLatin1String("S"));
        if (parametroPeriferico.TerminalPossuiLeitorPH == 1) {
            ComLedPH->setVisible(true);
            lblLedLeitorPH->setVisible(true);
            AbrirLeitorPH();
        } else {
            ComLedPH->setVisible(false);
            lblLedLeitorPH->setVisible(false);
            PermitirDigitarPH(true);
        }
    }
    PlayerOK1->setEnabled(QFile::exists(PlayerOK1->FileName));
    PlayerOK2->setEnabled(QFile::exists(PlayerOK2->FileName));
    nomeTerminal = NomeEstacao();
    // Called for both answers, since the off case also has to hide the buttons and disable their
    // keys. It needs the station's parameters from above, and with weighing on it also selects the
    // line and opens the scale.
    HabilitarPesagem(v_gerar_estoque_abate == QLatin1String("A"));

    // Comes after HabilitarPesagem, which sets the visibility of the same group, so this setting
    // has the last word. Moving the line up would let that call overwrite it.
    grbPesagem->setVisible(v_utiliza_peso_abate_quarteio == 0);

    // Without halves there is no carcass to ask for, so the query is opened with a null id. It is
    // then active but tied to no carcass, and AbrirAnomalias will not treat a null id as already
    // loaded.
    AbrirAnomalias(Q_Historico_Abertura_Camara_Item.isEmpty() ? core::Variant::null()
                                                               : Q_Historico_Abertura_Camara_Item.fieldByName(QStringLiteral("ID_REGISTRO_ABATE")).value(),
                   Q_Historico_Abertura_Camara_Item.isEmpty() ? core::Variant::null()
                                                               : Q_Historico_Abertura_Camara_Item.fieldByName(QStringLiteral("BANDA")).value());

    // Zero, also used when the company has no parameters, makes Enter on a typed pH move down the
    // list. One makes a read label open the pH cell of its half, and Enter go back to the barcode
    // edit.
    vFuncionamentoColetorPH = Q_ParametroGado.isEmpty() ? 0 : Q_ParametroGado.fieldByName(QStringLiteral("DIGITA_PH_COLETOR")).asFloat();

    v_mostra_painel_camara = ValorConfiguracao(QStringLiteral("MOSTRA_PAINEL_CAMARA")).toDouble();
    MostrarPainelCamara(v_mostra_painel_camara == 1);
}

void TF_DigitacaoPHDetalhe::MostrarPainelCamara(bool mostrar)
{
    // Hiding detaches the view from the items before anything else, so it stops following rows
    // that nobody sees. Showing goes the other way round: limits first, then the rows, then the
    // view itself.
    if (!mostrar) {
        pnlPainelCamara->Acompanhar(nullptr);
        pnlPainelCamara->hide();
        return;
    }
    // Read once per showing: the view then follows the rows the screen holds without asking the server.
    std::map<std::int64_t, TLimitesDestino> destinos;
    Q_LimitesDestinos.close();
    Q_LimitesDestinos.paramByName(QStringLiteral("codigo_empresa")).setValue(*Lista.empresaLinha);
    Q_LimitesDestinos.open();
    // A limit that is Null stays empty rather than becoming 0. Zero would be a real limit, against
    // which a pH could be judged.
    const auto limite = [this](const char *campo) -> std::optional<double> {
        const db::Field &f = Q_LimitesDestinos.fieldByName(QLatin1String(campo));
        return f.isNull() ? std::nullopt : std::optional<double>(f.asFloat());
    };
    for (Q_LimitesDestinos.first(); !Q_LimitesDestinos.eof(); Q_LimitesDestinos.next())
        destinos[Q_LimitesDestinos.fieldByName(QStringLiteral("ID_DESTINO_ABATE")).value().toInt64()] = {
            Q_LimitesDestinos.fieldByName(QStringLiteral("SIGLA")).asString(), limite("PH_MINIMO"), limite("LIMITE_PH")};
    Q_LimitesDestinos.close();
    // Given to the view before it starts following the rows, so that the first drawing already
    // knows the limits. The map is moved, not copied, and is not used here afterwards.
    pnlPainelCamara->DefinirDestinos(std::move(destinos));
    pnlPainelCamara->MostrarPesagem(v_gerar_estoque_abate == QLatin1String("A"));
    pnlPainelCamara->Acompanhar(&Q_Historico_Abertura_Camara_Item);
    pnlPainelCamara->show();
    // The view stands between the grid and the selection buttons, and these two lines give its
    // button the same place in the Tab order. They run at each showing, after the constructor's
    // full order has been set.
    QWidget::setTabOrder(cxGrid1DBTableView1, pnlPainelCamara->btnPainelCamara);
    QWidget::setTabOrder(pnlPainelCamara->btnPainelCamara, btnMarcarTodos);
}

void TF_DigitacaoPHDetalhe::B_GravaClick()
{
    // With the pH still in its cell's editor too.
    Q_Historico_Abertura_Camara_Item.post();
    // Reached only if the post above succeeded. A refused pH raises an exception there, so the
    // header is not saved while a half still holds a value that was turned down.
    TF_DetailGrid5::B_GravaClick();
}

void TF_DigitacaoPHDetalhe::FormClose(TCloseAction &Action)
{
    // Closes the ports, saves the pending half and lets the base class decide about the header.
    // While labels are still being waited for, the screen stays open; this is tested before any
    // port is closed, so there is nothing to restore on that path.
    if (!EsperaEtiquetasAoFechar()) {
        Action = TCloseAction::caNone;
        return;
    }
    // What is closed here is opened again when the screen stays open (the question cancelled or the
    // save failed), or its readings would be lost without a word.
    const bool leitor = ComPortLeitor->isConnected() || ComPortLeitor->isReconnecting();
    // A port that is trying to reconnect counts as in use. A reader unplugged for a moment would
    // otherwise be forgotten if the user then chose to stay on the screen.
    const bool leitorPH = ComPortLeitorPH->isConnected() || ComPortLeitorPH->isReconnecting();
    const bool balancaRede = ClientSocketBalanca->isActive() || ClientSocketBalanca->isReconnecting();
    const bool balancaSerial = parametroPeriferico.TerminalSemPortaSerial == 0 && v_gerar_estoque_abate == QLatin1String("A")
                               && ComPortBalanca->isConnected();
    // Opens again only what was in use on entry, as remembered above. It is called from two
    // places: when saving throws, and when the base class answers that the screen stays open.
    auto reabrir = [&] {
        if (leitor)
            AbrirLeitorCodigoBarras();
        if (leitorPH)
            AbrirLeitorPH();
        if (balancaRede)
            AbrirPortaBalanca(ClientSocketBalanca, parametroPeriferico);
        if (balancaSerial)
            AbrirPortaBalanca(ComPortBalanca, parametroPeriferico);
    };
    // The ports are closed before the post and the question that follow, so no reading can arrive
    // and change a row while the user is being asked or the save is running.
    FecharPorta(ComPortLeitor);
    FecharPorta(ComPortLeitorPH);
    FecharPorta(ClientSocketBalanca);
    if (parametroPeriferico.TerminalSemPortaSerial == 0 && v_gerar_estoque_abate == QLatin1String("A"))
        FecharPorta(ComPortBalanca);
    try {
        Q_Historico_Abertura_Camara_Item.post();
        // Moving the focus to the closing date makes the control being edited lose it, so its exit
        // handling runs before the base class looks for changes. A disabled control could not take
        // the focus, hence the check.
        if (cxDBDateEditFechamento->isEnabled())
            cxDBDateEditFechamento->setFocus();
        TF_DetailGrid5::FormClose(Action);
    } catch (...) {
        // The readers are opened again before the error travels on, because the screen remains and
        // the inspector will go on reading once the message is dismissed.
        reabrir();
        throw;
    }
    if (Action == TCloseAction::caNone)
        reabrir();
}

// ---------------------------------------------------------------------------------------------
// Items

void TF_DigitacaoPHDetalhe::Q_Historico_Abertura_Camara_ItemBeforePost()
{
    // Checks and completes a half before its post, in this order: pH range, saving a changed
    // header, remembering the position, stamping the collection times, refreshing the pH for a
    // weight-only change, the shipping check and the checking flag. Ticks set in a group skip it
    // all, since they are not data of the server.
    if (v_selecionando_registros)
        return;
    db::Query &itens = Q_Historico_Abertura_Camara_Item;
    db::Query &abertura = MainTableLista();

    // A typed pH outside 0 to 14 is refused as a read one is, before anything is written.
    const db::Field &phDigitado = itens.fieldByName(QStringLiteral("VALOR_PH"));
    // Only a pH that changed is judged, so a row can still be weighed whatever pH it already
    // holds. A cleared pH passes too, as there is no number to test.
    if (Diferentes(phDigitado.oldValue(), phDigitado.newValue()) && !phDigitado.isNull()
        && !PHPossivel(phDigitado.asFloat())) {
        // The text is made before the cancel, which puts the old value back into the field;
        // afterwards the refused number could no longer be shown.
        const QString digitado = TextoPH(phDigitado.asFloat());
        itens.cancel();
        MensagemPadrao(QStringLiteral("Valor de pH inválido (%1)! O pH deve estar entre 0 e 14. Nada foi gravado.").arg(digitado),
                       27, true);
        // Abort raises the silent exception: it stops the post without a second message, because
        // the user has already been told.
        core::Abort();
    }

    // Forgets the stamps of the previous post. The after-post handler looks at the end time kept
    // here to decide whether the header is written together with the half, so a leftover would
    // make it write the header for a post that stamped nothing.
    m_carimbosDoPost = {};
    // Changes already pending in the header are saved first, on their own. Once saved, the stamps
    // owed to it are on the server, so the list of owed stamps is emptied, and Altera puts the
    // header back into edit for the stamps that may follow.
    if (abertura.state() == db::DataSetState::Edit && RegistroAlterado(&abertura)) {
        Grava();
        m_carimbosDevidos = {};
        Altera();
    }

    // Two ways back to this half after a reload: the bookmark, quick but possibly invalid after
    // the query is reopened, and the item's id, which AtualizarItens searches for when the
    // bookmark no longer holds.
    BookMark = itens.bookmark();
    m_itemSalvo = itens.fieldByName(QStringLiteral("ID_HIST_ABERTURA_CAMARA_ITEM")).value();

    db::Field &ph = itens.fieldByName(QStringLiteral("VALOR_PH"));
    // Only the first pH of a half stamps the times: the old value must be blank and the new one
    // not. Replacing 5.80 by 5.90 later leaves the collection period as it was.
    if (itens.state() == db::DataSetState::Edit && ph.oldValue().isNullOrEmpty() && !ph.newValue().isNullOrEmpty()) {
        if (abertura.state() != db::DataSetState::Edit && abertura.state() != db::DataSetState::Insert)
            abertura.edit();
        // The start is set once, the end is moved by each new half. With first readings at 08:00,
        // 08:05 and 08:10 the opening ends up with start 08:00 and end 08:10. What was set is
        // noted, so that a failed write can take back exactly that.
        if (abertura.fieldByName(QStringLiteral("DATA_INICIO_COLETA")).isNull()) {
            abertura.fieldByName(QStringLiteral("DATA_INICIO_COLETA")).setAsDateTime(DataHoraServidor());
            m_carimbosDoPost.inicio = abertura.fieldByName(QStringLiteral("DATA_INICIO_COLETA")).value();
        }
        // The end that stood before this post. DesfazerCarimbosColeta puts it back if the pH
        // cannot be written, while the start simply becomes blank again, having been blank before.
        m_fimAntesDoPost = abertura.fieldByName(QStringLiteral("DATA_FIM_COLETA")).value();
        abertura.fieldByName(QStringLiteral("DATA_FIM_COLETA")).setAsDateTime(DataHoraServidor());
        m_carimbosDoPost.fim = abertura.fieldByName(QStringLiteral("DATA_FIM_COLETA")).value();
    }

    db::Field &peso = itens.fieldByName(QStringLiteral("PESO_LIQUIDO"));
    // When the weight changes but the pH does not, the pH held here may be older than the
    // server's, since another station can be reading the same chamber. It is fetched again, so
    // that the weighing neither carries a stale pH nor is refused because of one.
    if (Diferentes(peso.oldValue(), peso.newValue()) && !Diferentes(ph.oldValue(), ph.newValue())) {
        db::Query phServidor(QStringLiteral("Data_Base"));
        phServidor.setSql(InstrucoesPH::PHDoServidor());
        phServidor.paramByName(QStringLiteral("id_registro_abate")).setValue(itens.fieldByName(QStringLiteral("ID_REGISTRO_ABATE")).value());
        phServidor.paramByName(QStringLiteral("banda")).setValue(itens.fieldByName(QStringLiteral("BANDA")).value());
        phServidor.open();
        // Also what the write is compared with: the pH this station has now read from the server.
        if (!phServidor.isEmpty())
            ph.setServerValue(phServidor.fieldByName(QStringLiteral("VALOR_PH")).value());
    }

    // A changed pH is refused on a half that has left the plant or was cancelled. The row is put
    // back and the post aborted, so the after-post handler does not run; the message has already
    // been shown by the check.
    if (Diferentes(ph.oldValue(), ph.newValue())) {
        if (!ValidaRegistroExpedido(itens.fieldByName(QStringLiteral("ID_HIST_ABERTURA_CAMARA_ITEM")).value())) {
            itens.cancel();
            core::Abort();
        }
    }

    db::Field &conferir = itens.fieldByName(QStringLiteral("CONFERIR_PESAGEM"));
    // A changed checking flag is also sent through a statement that receives the new flag, the
    // carcass and this half. It is executed at once, before the row itself is written by the
    // after-post handler.
    if (Diferentes(conferir.oldValue(), conferir.newValue())) {
        db::Query outraBanda(QStringLiteral("Data_Base"));
        outraBanda.setSql(InstrucoesPH::ConferirOutraBanda());
        outraBanda.paramByName(QStringLiteral("CONFERIR_PESAGEM")).setValue(conferir.value());
        outraBanda.paramByName(QStringLiteral("id_registro_abate")).setValue(itens.fieldByName(QStringLiteral("ID_REGISTRO_ABATE")).value());
        outraBanda.paramByName(QStringLiteral("banda")).setValue(itens.fieldByName(QStringLiteral("BANDA")).value());
        outraBanda.execSql();
    }
}

bool TF_DigitacaoPHDetalhe::ValidaRegistroExpedido(const core::Variant &idItem)
{
    // Asks the list's query about one half of this opening and stops at the first row marked 1 as
    // shipped or as cancelled, showing the matching message. No row, or no mark, means that the
    // change is allowed. Callers only have to abort on false.
    db::Query &valida = *Lista.Q_ValidaRegistroExpedidos;
    valida.close();
    valida.paramByName(QStringLiteral("ID_HIST_ABERTURA_CAMARA_ITEM")).setValue(idItem);
    valida.paramByName(QStringLiteral("ID_HISTORICO_ABERTURA_CAMARA"))
        .setValue(MainTableLista().fieldByName(QStringLiteral("ID_HISTORICO_ABERTURA_CAMARA")).value());
    valida.open();
    for (valida.first(); !valida.eof(); valida.next()) {
        if (valida.fieldByName(QStringLiteral("EXPEDIDO")).asInteger() == 1) {
            ui::MessageDlg(kOperacaoExpedida, ui::MsgDlgType::Warning, ui::mbOK);
            return false;
        }
        if (valida.fieldByName(QStringLiteral("CANCELADO")).asInteger() == 1) {
            ui::MessageDlg(kOperacaoDesossada, ui::MsgDlgType::Warning, ui::mbOK);
            return false;
        }
    }
    return true;
}

void TF_DigitacaoPHDetalhe::Q_Historico_Abertura_Camara_ItemAfterPost()
{
    // Sends the posted half to the server and deals with the three outcomes: written, changed
    // meanwhile by another station, or failed. Ticks set in a group return here and stay in the
    // local cache.
    if (v_selecionando_registros)
        return;
    db::Query &itens = Q_Historico_Abertura_Camara_Item;
    db::Field &ph = itens.fieldByName(QStringLiteral("VALOR_PH"));
    // Read before the write, while the old value is still the one loaded. A blank counts as 0, so
    // a blank half that gets 0.00 does not count as changed for the reload at the end, while one
    // that gets 5.80 does.
    const double phAnterior = ph.oldValue().isNullOrEmpty() ? 0 : ph.oldValue().toDouble();
    // Kept for the message below, because cancelUpdates removes the refused value from the row.
    const core::Variant phRecusado = ph.value();

    try {
        // No end stamp means that this post left the header alone, as with a weighing or a
        // corrected pH. The half is then applied by itself, without touching the header's pending
        // edit.
        if (m_carimbosDoPost.fim.isNullOrEmpty()) {
            itens.database().applyUpdates({&itens});
        } else {
            // The collection times this pH stamped are written with it, in its transaction: nothing
            // of them is left to a later save that may never come.
            db::Query &abertura = MainTableLista();
            db::Transaction transacao(itens.database());
            transacao.applyUpdates({&itens});
            try {
                abertura.post();
                transacao.applyUpdates({&abertura});
                transacao.commit();
            } catch (...) {
                // The half was already sent within this transaction, so a failing header takes it
                // back too. The header goes back into edit, the state in which the rest of the
                // screen expects to find it, before the error continues to the handlers below.
                transacao.rollback();
                if (abertura.state() != db::DataSetState::Edit)
                    Altera();
                throw;
            }
            // Posting the header ended its edit state, so it is opened for editing again for the
            // next stamps and for the user's typing.
            Altera();
        }
    } catch (const db::ERecordChanged &) {
        // Another station wrote the half since it was read (a pH): the stale change is dropped and the
        // items show what the server holds, so that the next reading is written over it; the
        // reading stamps nothing.
        DesfazerCarimbosColeta();
        itens.cancelUpdates();
        AtualizarItens();
        const db::Field &phServidor = itens.fieldByName(QStringLiteral("VALOR_PH"));
        // The tailored message needs both values and the same half as the current row. If the row
        // is gone, the server holds no pH, or this write carried none, the original exception goes
        // on instead, as the text below would be untrue.
        if (itens.isEmpty() || !(itens.fieldByName(QStringLiteral("ID_HIST_ABERTURA_CAMARA_ITEM")).value() == m_itemSalvo)
            || phServidor.isNull() || phRecusado.isNullOrEmpty())
            throw;
        // Names both values, for instance 5.80 recorded by the other station and 5.95 not saved.
        // The half now holds the server's value as its base, so reading the meter again replaces
        // it knowingly.
        MensagemPadrao(QStringLiteral("O pH desta meia carcaça acabou de ser registrado por outra estação: %1.")
                               .arg(TextoPH(phServidor.asFloat()))
                           + u'\r'
                           + QStringLiteral("Esta leitura (%1) não foi gravada. Leia o pH novamente para substituí-lo.")
                                 .arg(TextoPH(phRecusado.toDouble())),
                       27, true);
        core::Abort();
    } catch (...) {
        // For any other failure the stamps are taken back as well, so the header does not claim a
        // collection that was not recorded. The error itself is left to the caller.
        DesfazerCarimbosColeta();
        throw;
    }
    // The pH and its collection times are written: a header read again from the server does not go
    // back to older times than these.
    if (!m_carimbosDoPost.inicio.isNullOrEmpty())
        m_carimbosDevidos.inicio = m_carimbosDoPost.inicio;
    if (!m_carimbosDoPost.fim.isNullOrEmpty())
        m_carimbosDevidos.fim = m_carimbosDoPost.fim;
    m_carimbosDoPost = {};

    // Reloads only for a pH that really changed, and not while another step has switched it off. A
    // tick also prevents it once: with ticks set, a reload has to reopen the query, which would
    // clear them.
    if (ph.asFloat() != phAnterior && atualizandoPH && !SelecionandoRegistro)
        AtualizarItens();
    // The mark set by SelecionaRegistro lasts for a single post, so the next pH triggers its
    // reload normally.
    SelecionandoRegistro = false;
}

void TF_DigitacaoPHDetalhe::AtualizarItens()
{
    // Shows what the server holds now, with as little reading as possible, and returns to the half
    // that was current. It asks for the items' version and count, tries to replace only the rows
    // changed since the last version, and reopens the whole query when that is not possible.
    db::Query &itens = Q_Historico_Abertura_Camara_Item;
    itens.disableControls();
    // Enabling the controls redraws them from the items.
    const auto reabilita = core::finally([&itens] { itens.enableControls(); });
    try {
        Q_VersaoItens.close();
        Q_VersaoItens.paramByName(QStringLiteral("id_historico_abertura_camara"))
            .setValue(itens.paramByName(QStringLiteral("id_historico_abertura_camara")).value());
        Q_VersaoItens.open();
        // The version is taken before the rows are read. A half written by another station between
        // the two reads is then read again next time, instead of being taken as already seen.
        const core::Variant versao = Q_VersaoItens.fieldByName(QStringLiteral("VERSAO_ITENS")).value();
        if (!AtualizarItensAlterados(m_versaoItens, Q_VersaoItens.fieldByName(QStringLiteral("ITENS")).value().toInt64())) {
            itens.close();
            itens.open();
        }
        // Stored only after the rows have been refreshed. If reading them throws, the old version
        // stays and the next reload covers the same changes again.
        m_versaoItens = versao;
        // The saved position: the bookmark when it survived the reload, else the same item.
        if (BookMark != 0 && itens.bookmarkValid(BookMark))
            itens.gotoBookmark(BookMark);
        else if (!m_itemSalvo.isNullOrEmpty())
            itens.locate(QStringLiteral("ID_HIST_ABERTURA_CAMARA_ITEM"), m_itemSalvo);
    } catch (...) {
        // If the failure came between closing and opening, the grid would be left without a query
        // result, so one more attempt is made before the error goes on. With the rows still open
        // nothing is done.
        if (!itens.active())
            itens.open();
        throw;
    }
}

void TF_DigitacaoPHDetalhe::RelerItensDoServidor()
{
    // Takes the same path as a connection that came back: pending item edits are dropped, the
    // version is forgotten so that the query is reopened in full, and the ticks are set again
    // afterwards.
    RecarregarItens(true);
}

// The connection to the server was lost, or is back: a pH that was not written is not left on screen
// as if it had been, and once the server answers again the items and the current carcass's
// disqualifications are read again, on the same item.
void TF_DigitacaoPHDetalhe::RecarregarItens(bool conectado)
{
    db::Query &itens = Q_Historico_Abertura_Camara_Item;
    // What was loaded before the loss is not a base to read only the changes from.
    m_versaoItens = core::Variant();
    if (itens.active()) {
        // The ticks are the inspector's, never written: they outlive the reload, so that the group
        // action the loss stopped can be done again on the same halves. Those of the first loss
        // count, the items being left without their cached ticks after it.
        if (!m_marcadosAntesDaRecarga)
            m_marcadosAntesDaRecarga = ItensMarcados();
        // Ends the open edit first and then drops the changes already posted to the cache. The
        // ticks live in that same cache, which is why they were collected above, before these two
        // calls.
        itens.cancel();
        itens.cancelUpdates();
        if (!itens.isEmpty()) {
            BookMark = itens.bookmark();
            m_itemSalvo = itens.fieldByName(QStringLiteral("ID_HIST_ABERTURA_CAMARA_ITEM")).value();
        }
    }
    // Also when a reload that the loss broke left the items closed.
    if (!conectado || !isVisible())
        return;
    // The header's stamps go back before the items are read, while the list's record has just been
    // reloaded. The position saved above is then used by AtualizarItens to return to the same
    // half.
    RestaurarCarimbosColeta();
    AtualizarItens();
    // The saved ticks are taken out and cleared in one step, so they are restored once. Halves are
    // recognised by id, since their row numbers may differ after the reload, and a half that is
    // not in the set keeps the tick it has now.
    if (const auto marcados = std::exchange(m_marcadosAntesDaRecarga, std::nullopt); marcados && !marcados->isEmpty())
        marcaTodos([&](int atual) {
            return marcados->contains(itens.fieldByName(QStringLiteral("ID_HIST_ABERTURA_CAMARA_ITEM")).value().toString()) ? 1 : atual;
        });
    // Forced through ReabrirAnomalias, because AbrirAnomalias would see the same carcass as before
    // and skip the read that is wanted here.
    if (!itens.isEmpty())
        ReabrirAnomalias(itens.fieldByName(QStringLiteral("ID_REGISTRO_ABATE")).value(),
                         BandaAnomalia(itens.fieldByName(QStringLiteral("BANDA")).value()));
}

// A pH that was not written takes its collection times back off the header.
void TF_DigitacaoPHDetalhe::DesfazerCarimbosColeta()
{
    // The stamps are emptied as they are taken, so a second call finds nothing and changes
    // nothing. It also does nothing when this post stamped no end, or when the header is no longer
    // being edited and thus no longer carries the pending stamps.
    const TCarimbosColeta carimbos = std::exchange(m_carimbosDoPost, {});
    db::Query &abertura = MainTableLista();
    if (carimbos.fim.isNullOrEmpty() || !abertura.active() || abertura.isEmpty()
        || (abertura.state() != db::DataSetState::Edit && abertura.state() != db::DataSetState::Insert))
        return;
    // The start is cleared only if this very post set it. For a chamber started at 08:00 whose
    // reading at 08:10 failed, the start stays at 08:00 and only the end goes back, for example to
    // 08:05.
    if (!carimbos.inicio.isNullOrEmpty())
        abertura.fieldByName(QStringLiteral("DATA_INICIO_COLETA")).clear();
    abertura.fieldByName(QStringLiteral("DATA_FIM_COLETA")).setValue(m_fimAntesDoPost);
}

// The header was read again from the server (the list reloads it before the detail is told): the
// collection times of the pH values written since it was last saved go back into it, to be saved with
// the next item post, unless the server already holds them or later ones.
void TF_DigitacaoPHDetalhe::RestaurarCarimbosColeta()
{
    db::Query &abertura = MainTableLista();
    // The list may now stand on another opening, or on none. Stamps belong to the opening whose
    // halves are loaded here, so without a matching id nothing is written.
    if (!abertura.active() || abertura.isEmpty()
        || Diferentes(abertura.fieldByName(QStringLiteral("ID_HISTORICO_ABERTURA_CAMARA")).value(),
                      Q_Historico_Abertura_Camara_Item.paramByName(QStringLiteral("id_historico_abertura_camara")).value()))
        return;
    db::Field &inicio = abertura.fieldByName(QStringLiteral("DATA_INICIO_COLETA"));
    db::Field &fim = abertura.fieldByName(QStringLiteral("DATA_FIM_COLETA"));
    // The start goes back only into a blank field, so a start already on the server wins. The end
    // goes back if the field is blank or holds an earlier time: with 08:10 owed, a server value of
    // 08:05 is replaced and one of 08:15 is kept.
    const bool poeInicio = !m_carimbosDevidos.inicio.isNullOrEmpty() && inicio.isNull();
    const bool poeFim = !m_carimbosDevidos.fim.isNullOrEmpty()
                        && (fim.isNull() || fim.asDateTime().value < m_carimbosDevidos.fim.toDateTime().value);
    if (!poeInicio && !poeFim)
        return;
    // Reached only when there is something to put back, so a header that is already complete is
    // not opened for editing, and does not look changed, for no reason.
    if (abertura.state() != db::DataSetState::Edit && abertura.state() != db::DataSetState::Insert)
        abertura.edit();
    if (poeInicio)
        inicio.setValue(m_carimbosDevidos.inicio);
    if (poeFim)
        fim.setValue(m_carimbosDevidos.fim);
}

// The items written since `desde` put in place of the ones shown; false when only a reopen shows the
// same: nothing loaded since `desde`, items added or removed on the server, or cached changes and
// ticks a reopen clears.
bool TF_DigitacaoPHDetalhe::AtualizarItensAlterados(const core::Variant &desde, std::int64_t itensNoServidor)
{
    db::Query &itens = Q_Historico_Abertura_Camara_Item;
    // A different row count shows that halves came or went, which replacing single rows cannot
    // express. Pending updates would be mixed with the fresh rows. In both cases the caller is
    // told to reopen the query.
    if (desde.isNullOrEmpty() || !itens.active() || itens.updatesPending() || itens.recordCount() != itensNoServidor)
        return false;
    const int selecionado = itens.fieldByName(QStringLiteral("SELECIONADO")).index();
    // One ticked half is enough to refuse, since the callers rely on a reload ending without
    // ticks. The rows are read by position, without moving the current one.
    for (int row = 0; row < itens.recordCount(); ++row)
        if (!(itens.valueAt(row, selecionado) == core::Variant(0)))
            return false;
    Q_ItensAlterados.close();
    Q_ItensAlterados.paramByName(QStringLiteral("id_historico_abertura_camara"))
        .setValue(itens.paramByName(QStringLiteral("id_historico_abertura_camara")).value());
    Q_ItensAlterados.paramByName(QStringLiteral("versao_itens")).setValue(desde);
    Q_ItensAlterados.open();
    // Matches the changed rows to the shown ones by item id. Its result is passed on, so if it
    // cannot do the replacement the caller reopens the query.
    return itens.refreshRows(Q_ItensAlterados, QStringLiteral("ID_HIST_ABERTURA_CAMARA_ITEM"),
                             {QStringLiteral("LOTE_SEQ_BANDA"), QStringLiteral("STATUS")});
}

bool TF_DigitacaoPHDetalhe::cxGrid1DBTableView1CanFocusRecord(int row)
{
    // Loads the disqualifications of the row about to become current. It reads carcass and half by
    // position, because the query may not have moved to that row yet. It returns true in all
    // cases, also for a closed query or a row out of range, where there is nothing to load.
    db::Query &itens = Q_Historico_Abertura_Camara_Item;
    if (!itens.active() || row < 0 || row >= itens.recordCount())
        return true;
    const core::Variant registro = itens.valueAt(row, itens.fieldByName(QStringLiteral("ID_REGISTRO_ABATE")).index());
    const core::Variant banda = itens.valueAt(row, itens.fieldByName(QStringLiteral("BANDA")).index());
    AbrirAnomalias(registro, banda);
    return true;
}

void TF_DigitacaoPHDetalhe::cxGrid1DBTableView1CustomDrawCell(int row, int column, QStyleOptionViewItem &option)
{
    db::Query &itens = Q_Historico_Abertura_Camara_Item;
    // Record numbers start at 1 and grid rows at 0, so record 5 is row 4. Only the current
    // record's cells are painted here; the others keep the grid's own look.
    if (!itens.active() || row != itens.recNo() - 1)
        return;
    option.backgroundBrush = QBrush(kCorSelecao);
    option.palette.setColor(QPalette::Highlight, kCorSelecao);
    option.palette.setColor(QPalette::HighlightedText, Qt::white);
    option.palette.setColor(QPalette::Text, Qt::white);
    option.state |= QStyle::State_Selected;
    // A tick's mark is drawn in the text colour on its white box: kept dark, or white on white.
    if (size_t(column) < cxGrid1DBTableView1->gridModel()->columns().size()
        && cxGrid1DBTableView1->gridModel()->columns()[size_t(column)].checkBox)
        option.palette.setColor(QPalette::Text, Qt::black);
    // The read-only flag belongs to the whole pH column, not to a cell, so it has to follow the
    // current row. Painting that row's tick cell is the moment it is brought up to date: a ticked
    // row locks the column, an unticked one unlocks it if typing is allowed on this station.
    if (column == 0) {
        // The tick locks the pH of its row; it never unlocks a pH that only the station's meter writes.
        const bool marcado = itens.fieldByName(QStringLiteral("SELECIONADO")).asString() == QLatin1String("1");
        cxGrid1DBTableView1->setColumnReadOnly(colunaItem(QStringLiteral("VALOR_PH")), marcado || !m_digitaPH);
    }
}

bool TF_DigitacaoPHDetalhe::PHDigitadoAceito(const QString &texto)
{
    // Judges text typed in the pH cell. Blank text is accepted and clears the pH. With a comma as
    // decimal separator 5,8 passes, while text that is not a number is refused with a message
    // naming the separator to use.
    double valor = 0;
    if (texto.trimmed().isEmpty() || core::TryStrToFloat(texto, valor))
        return true;  // a number: its range is checked when it is posted
    const bool virgula = core::formatSettings().decimalSeparator == u',';
    // Long text, such as a barcode read into the pH cell, is cut to 12 characters and marked with
    // an ellipsis to keep the message readable.
    const QString mostrado = texto.size() > 12 ? texto.left(12) + QStringLiteral("…") : texto;
    MensagemPadrao(QStringLiteral("Valor de pH inválido (%1)! Digite o pH como número entre 0 e 14, com %2 nos decimais"
                                  " (exemplo: %3). Nada foi gravado.")
                       .arg(mostrado, virgula ? QStringLiteral("vírgula") : QStringLiteral("ponto"),
                            core::FormatFloat(QStringLiteral("0.00"), 5.8)),
                   27, true);
    return false;
}

bool TF_DigitacaoPHDetalhe::cxGrid1DBTableView1EditKeyDown(int key)
{
    // Handles Enter in the pH column and returns true when the key has been dealt with;
    // FormKeyPress then consumes it. For other keys and other columns it returns false, and Enter
    // keeps its usual meaning.
    if (key != Qt::Key_Return && key != Qt::Key_Enter)
        return false;
    ui::DBGrid *grade = cxGrid1DBTableView1;
    const int colunaPH = colunaItem(QStringLiteral("VALOR_PH"));
    if (grade->currentIndex().column() != colunaPH)
        return false;
    // A typed pH is saved and classified on Enter, as a read one is, whatever the focus does next.
    db::Query &itens = Q_Historico_Abertura_Camara_Item;
    try {
        // Writes the half at once through the before-post and after-post handlers. A reload may
        // happen inside, so the position below is taken from the query afterwards and not
        // remembered from before.
        itens.post();
    } catch (const core::EAbort &) {
        // A refused pH (told already) leaves the half as it was, as a refused range does.
        itens.cancel();
        throw;
    }
    // Moves to the next half and keeps the cursor in the pH column. On the last half it stays
    // where it is, so Enter there just saves. The grid index is the record number minus one.
    if (vFuncionamentoColetorPH == 0) {
        // pH values are typed down the list.
        if (itens.recNo() < itens.recordCount())
            itens.next();
        grade->setCurrentIndex(grade->gridModel()->index(itens.recNo() - 1, colunaPH));
        grade->setFocus();
        return true;
    }
    // Here each half is found by its label, so after the pH the cursor goes back to the barcode
    // edit. With a serial reader that edit is hidden, and Enter is left to the base class.
    if (vFuncionamentoColetorPH == 1 && edtCodBar->isVisible()) {
        edtCodBar->setFocus();
        return true;
    }
    return false;
}

void TF_DigitacaoPHDetalhe::marcaTodos(const std::function<int(int atual)> &novo)
{
    db::Query &itens = Q_Historico_Abertura_Camara_Item;
    // Set before the first row is touched. While it is on, the item handlers for validating,
    // posting and changing do nothing, so ticks are posted row by row to the local cache without a
    // server write or a reload for each.
    v_selecionando_registros = true;
    const auto limpa = qScopeGuard([this] { v_selecionando_registros = false; });
    itens.checkBrowseMode();
    // Back as it was: the write-off and the reversal keep it off while their dialog is open.
    const QScopedValueRollback semRecarregar(atualizandoPH, false);
    // The grid's rows are the query's rows, so each is reached by its position rather than searched
    // for; and the inspector's row is current again afterwards.
    std::vector<int> linhas;
    // The rows are collected before any is changed, so that editing and moving the query do not
    // disturb the walk through the grid.
    cxGrid1DBTableView1->forEachRow([&](int row) { linhas.push_back(row); });
    const db::Bookmark atual = itens.bookmark();
    itens.disableControls();
    const auto reabilita = core::finally([&itens] { itens.enableControls(); });
    db::Field &sel = itens.fieldByName(QStringLiteral("SELECIONADO"));
    for (int linha : linhas) {
        itens.setRecNo(linha + 1);
        const int valorAtual = sel.asInteger();
        const int valor = novo(valorAtual);
        // Rows that already have the wanted tick are left alone, which spares an edit and a post
        // for each; ticking all halves twice costs nothing the second time.
        if (valor == valorAtual)
            continue;
        itens.edit();
        sel.setAsInteger(valor);
        itens.post();
    }
    // Returns to the inspector's half. The controls are still disabled here and are enabled when
    // the method ends, so the grid is not redrawn for every row passed on the way.
    if (atual != 0 && itens.bookmarkValid(atual))
        itens.gotoBookmark(atual);
}

void TF_DigitacaoPHDetalhe::btnMarcarTodosClick()
{
    marcaTodos([](int) { return 1; });
}

void TF_DigitacaoPHDetalhe::btnDesmarcarTodosClick()
{
    marcaTodos([](int) { return 0; });
}

void TF_DigitacaoPHDetalhe::btnInverterTodosClick()
{
    // A tick that is not 1 counts as off and becomes 1. Each row is inverted by itself, so a
    // mixture of ticked and unticked halves swaps sides.
    marcaTodos([](int atual) { return atual == 1 ? 0 : 1; });
}

void TF_DigitacaoPHDetalhe::SelecionaRegistro(const QString &)
{
    // Marks a tick made by hand, so that the after-post handler of the same post does not reload
    // the items. Group ticking does not need the mark, as its posts are skipped altogether.
    if (!v_selecionando_registros)
        SelecionandoRegistro = true;
}

void TF_DigitacaoPHDetalhe::B_EditClick()
{
    const int coluna = colunaItem(QStringLiteral("RESULTADO_CLASSIFICACAO"));
    // Holds the state to switch to: a column that is read-only now is to become editable. The two
    // calls below therefore use it with opposite signs, one setting read-only and the other
    // setting focusable. The tooltip and the glyph then offer the way back.
    const bool editavel = cxGrid1DBTableView1->gridModel()->columns()[size_t(coluna)].readOnly;
    cxGrid1DBTableView1->setColumnReadOnly(coluna, !editavel);
    cxGrid1DBTableView1->setColumnFocusable(coluna, editavel);
    B_Edit->setToolTip(editavel ? QStringLiteral("Desativar Edição da coluna Status")
                                : QStringLiteral("Ativar Edição da coluna Status"));
    B_Edit->setIcon((editavel ? Image2 : Image1)->pixmap());
}

void TF_DigitacaoPHDetalhe::Q_Historico_Abertura_Camara_ItemCONFERIR_PESAGEMValidate(db::Field &)
{
    // Refuses to change the checking flag of a carcass that has already been quartered. No row
    // from the query means no objection.
    if (v_selecionando_registros)
        return;
    Q_ValidaCarcacaQuarteada.close();
    Q_ValidaCarcacaQuarteada.paramByName(QStringLiteral("id_registro_abate"))
        .setValue(Q_Historico_Abertura_Camara_Item.fieldByName(QStringLiteral("ID_REGISTRO_ABATE")).value());
    Q_ValidaCarcacaQuarteada.open();
    if (!Q_ValidaCarcacaQuarteada.isEmpty()
        && Q_ValidaCarcacaQuarteada.fieldByName(QStringLiteral("POSSUI_QUARTEIO")).asInteger() == 1) {
        ui::MessageDlg(QStringLiteral("Operação não permitida! Carcaça já foi quarteada ou conferida a pesagem!"),
                       ui::MsgDlgType::Warning, ui::mbOK);
        // Cancelling puts the old flag back, and editing again leaves the row in the state in
        // which the grid's editor found it. Abort then stops the change without another message.
        Q_Historico_Abertura_Camara_Item.cancel();
        Q_Historico_Abertura_Camara_Item.edit();
        core::Abort();
    }
}

void TF_DigitacaoPHDetalhe::cxGgridConferirPesagem(const QString &)
{
    db::Query &itens = Q_Historico_Abertura_Camara_Item;
    // Saves the tick as soon as it is made, through the usual post handlers, instead of waiting
    // for the user to leave the row. The row goes back into edit because the grid is still working
    // on it.
    itens.post();
    itens.edit();
}

void TF_DigitacaoPHDetalhe::SpeedButton2Click()
{
    // Lets the inspector be picked from a search, from the button or with F3 in the code edit.
    // Both ways end here, so the check for a disabled code field covers both.
    if (!DBEdit2->isEnabled())
        return;
    DBEdit2->setFocus();
    const core::Variant codigo = F_PesquisaGlobal5->Open(
        QStringLiteral("SELECT /*PRG# 8011*/ c.codigo_entidade \"Código\", c.nome \"Funcionario\""
                       "  FROM norva_ven.entidade c, norva_rh.funcionario f"
                       " WHERE c.id_entidade = f.Id_Entidade"),
        1, 2, 1, pgWordSearch, QString());
    // An empty answer means that nobody was picked, and the header stays untouched. Otherwise the
    // exit handler is called directly, because the focus has not left the field and the name would
    // not be looked up yet.
    if (!codigo.isNullOrEmpty()) {
        db::Query &abertura = MainTableLista();
        if (abertura.state() != db::DataSetState::Edit)
            abertura.edit();
        abertura.fieldByName(QStringLiteral("CODIGO_ENTIDADE")).setValue(codigo);
        DBEdit2Exit();
    }
}

void TF_DigitacaoPHDetalhe::DBEdit2Exit()
{
    db::Query &abertura = MainTableLista();
    db::Field &codigo = abertura.fieldByName(QStringLiteral("CODIGO_ENTIDADE"));
    // Looks up the name for the inspector's code when the field is left or filled from the search.
    // A blank code changes nothing.
    if (codigo.isNull())
        return;
    if (abertura.state() != db::DataSetState::Edit)
        abertura.edit();
    abertura.fieldByName(QStringLiteral("NOME_ENTIDADE"))
        .setValue(BuscaValor(QStringLiteral("NORVA_VEN.ENTIDADE"), QStringLiteral("NOME"), QStringLiteral("CODIGO_ENTIDADE"),
                             codigo.value(), QString()));
    // The label is not bound to the record, so it is set by hand from the field that was just
    // filled.
    DBTextInspetor->setText(abertura.fieldByName(QStringLiteral("NOME_ENTIDADE")).asString());
}

void TF_DigitacaoPHDetalhe::cxDBDateEditFimColetaExit()
{
    // Sends the user from the last header field to the items. During an open weighing the grid is
    // disabled and could not take the focus, so nothing is done then.
    if (cxGrid1DBTableView1->isEnabled() && cxGrid1DBTableView1->isVisible())
        cxGrid1DBTableView1->setFocus();
}

// ---------------------------------------------------------------------------------------------
// Devices

void TF_DigitacaoPHDetalhe::AbrirLeitorCodigoBarras()
{
    // Type "S" is the serial reader, which is opened and hides the typed-code panel; for another
    // type the panel is shown instead. The reversal and the write-off close the port while their
    // dialogs are open and call this again afterwards.
    if (parametroPeriferico.TipoLeitor == QLatin1String("S")) {
        AbrirPortaLeitor(ComPortLeitor, DataPacketLeitor, parametroPeriferico);
        pnlCodigoBarra->setVisible(false);
    } else {
        pnlCodigoBarra->setVisible(true);
    }
}

void TF_DigitacaoPHDetalhe::AbrirLeitorPH()
{
    // With a serial meter the pH column is locked, so values come from the meter alone. Any other
    // type leaves the column open for typing.
    if (parametroPeriferico.TipoLeitorPH == QLatin1String("S")) {
        AbrirPortaLeitorPH(ComPortLeitorPH, DataPacketLeitorPH, parametroPeriferico);
        PermitirDigitarPH(false);
    } else {
        PermitirDigitarPH(true);
    }
}

void TF_DigitacaoPHDetalhe::PermitirDigitarPH(bool permitir)
{
    // Remembered apart from the column's flag, because cxGrid1DBTableView1CustomDrawCell
    // recomputes that flag for the current row and needs to know what the station allows.
    m_digitaPH = permitir;
    const int coluna = colunaItem(QStringLiteral("VALOR_PH"));
    cxGrid1DBTableView1->setColumnReadOnly(coluna, !permitir);
    cxGrid1DBTableView1->setColumnFocusable(coluna, permitir);
}

void TF_DigitacaoPHDetalhe::ComPortAfterOpen(QLabel *led)
{
    // A light hidden by the station's settings is left alone. isVisible also depends on the
    // parents being shown, whereas isHidden speaks of the light itself, so a light is also updated
    // while the window is not on screen yet.
    if (led->isVisible() || !led->isHidden())
        Led(led, true);
}

void TF_DigitacaoPHDetalhe::ComPortAfterClose(QLabel *led)
{
    if (!led->isHidden())
        Led(led, false);
}

void TF_DigitacaoPHDetalhe::DataPacketLeitorPacket(const QString &texto)
{
    int idRegistroAbate = 0;
    int banda = 0;
    // Scanned and typed codes both come through here. The reader is cleared before any weighing
    // starts, so the weighing's messages do not meet a leftover code. With slaughter weights in
    // use, a located half is weighed at once, without the scale.
    const bool localizado = LerCodigoBarras(texto.trimmed(), idRegistroAbate, banda);
    LimparLeitor();
    if (v_utiliza_peso_abate_quarteio == 1 && localizado)
        PesarComPesoAbate(banda, idRegistroAbate);
}

void TF_DigitacaoPHDetalhe::edtCodBarExit(Qt::FocusReason motivo)
{
    // Leaving the barcode edit is what submits a typed code. An empty edit is ignored, so passing
    // through it with Tab causes no error message.
    const QString texto = edtCodBar->text();
    if (texto.trimmed().isEmpty())
        return;
    DataPacketLeitorPacket(texto);
    // With the weighing open the items cannot take the focus: after Enter (or Tab) the next code is
    // typed into the barcode edit again, not onto the panel's buttons. A click elsewhere goes there.
    if (pesagemAberta() && (motivo == Qt::TabFocusReason || motivo == Qt::OtherFocusReason))
        QMetaObject::invokeMethod(
            this,
            [this] {
                // Checked again because this runs later, from the event queue. By then a message
                // may have been answered or the weighing closed, and the focus should not be
                // pulled back to an edit that is hidden or disabled.
                if (pesagemAberta() && edtCodBar->isVisible() && edtCodBar->isEnabled())
                    edtCodBar->setFocus(Qt::OtherFocusReason);
            },
            Qt::QueuedConnection);
}

bool TF_DigitacaoPHDetalhe::LerCodigoBarras(const QString &codigo, int &idRegistroAbate, int &banda)
{
    // Checks a label and makes its half the current row. A code has 16 characters: R, 13 digits of
    // the carcass record, the half and the origin. R0000000012345A1 gives record 12345, half 1,
    // origin 1. On false the outputs must not be used, since one of them may already be filled.
    bool localizado = false;
    // Runs on each way out, exceptions included, and derives the prompt from the weighing's flags.
    // After an error the panel is cleared and the prompt is empty; after a good label the prompt
    // asks for the weight.
    const auto final = core::finally([this] {
        if (regrasPesagem.v_erro())
            LimparPesagem();
        if (regrasPesagem.v_erro() || !regrasPesagem.Pesando())
            lblMensagem->clear();
        else
            lblMensagem->setText(QStringLiteral("Aguardando Pesagem Carcaça..."));
    });
    // Shows the message and then sets the flags that the block above reads when the method ends. A
    // refused label thus stops the scale's readings from being taken for a half.
    auto erro = [this](const QString &mensagem) {
        MensagemPadrao(mensagem, 27, true);
        regrasPesagem.setPesando(false);
        regrasPesagem.setV_erro(true);
    };

    // Applies only where weighing is enabled, as the button is hidden otherwise and labels then
    // serve the pH entry alone. A visible button with the opening caption means that no weighing
    // has been started.
    if (btnAbrirPesagem->isVisible() && btnAbrirPesagem->text() == QLatin1String("F1-&Abrir Pesagem")) {
        regrasPesagem.setV_erro(true);
        MensagemPadrao(QStringLiteral("É Necessário Abrir a Pesagem! "), 27, true);
        return false;
    }
    regrasPesagem.setV_erro(false);
    regrasPesagem.setPesando(true);

    // The half is the fifteenth character. A shorter code gives an empty text, which matches no
    // branch below and ends as an invalid code.
    const QString caracterBanda = codigo.size() >= 15 ? codigo.mid(14, 1) : QString();
    const QString letra = caracterBanda.toUpper();
    // A becomes 1 and B becomes 2, in either case of letter, and a plain digit stands for itself.
    // A 3 gets through here but is refused further down with a message that names it. The limit of
    // 128 keeps digits of other scripts out.
    if (letra == QLatin1String("A"))
        banda = 1;
    else if (letra == QLatin1String("B"))
        banda = 2;
    else if (letra.size() == 1 && letra.at(0).isDigit() && letra.at(0).unicode() < 128)
        banda = letra.toInt();
    else {
        erro(QStringLiteral("Código de Barras inválido! "));
        return false;
    }
    if (codigo.size() != 16 || !codigo.startsWith(u'R')) {
        erro(QStringLiteral("O Código de Barras deve ter 16 posições! "));
        return false;
    }
    const QString origem = codigo.mid(15, 1);
    if (origem != QLatin1String("1") && origem != QLatin1String("2") && origem != QLatin1String("3")) {
        erro(QStringLiteral("Código de Barras com Origem (") + origem + QStringLiteral(") Inválida!"));
        return false;
    }
    if (banda != 1 && banda != 2) {
        erro(QStringLiteral("Código de Barras com Banda (") + caracterBanda + QStringLiteral(") Inválida!"));
        return false;
    }
    bool numero = false;
    const QString digitos = codigo.mid(1, 13);
    const qlonglong registro = digitos.toLongLong(&numero);
    // Each character is tested as well as the conversion, since the conversion also accepts a
    // sign: +000000012345 would convert but is not a label. The upper limit refuses numbers that
    // do not fit the 32-bit id, as 9999999999999 would not.
    bool soDigitos = true;
    for (QChar c : digitos)
        soDigitos = soDigitos && c >= u'0' && c <= u'9';
    if (!numero || !soDigitos || registro > std::numeric_limits<std::int32_t>::max()) {
        erro(QStringLiteral("Código de Barras inválido! "));
        return false;
    }
    idRegistroAbate = int(registro);

    // The tare for the read half comes from its species group if the query has one, otherwise from
    // the company's parameters. With neither, the edit keeps its current value.
    qryTaraGrupoEspecie.close();
    qryTaraGrupoEspecie.paramByName(QStringLiteral("p_id_registro_abate")).setAsInteger(idRegistroAbate);
    qryTaraGrupoEspecie.open();
    if (!qryTaraGrupoEspecie.isEmpty())
        edtTara->setText(core::FormatFloat(kFormatoTara, qryTaraGrupoEspecie.fieldByName(QStringLiteral("TARA")).asFloat()));
    else if (!Q_ParametroGado.isEmpty())
        edtTara->setText(core::FormatFloat(kFormatoTara, Q_ParametroGado.fieldByName(QStringLiteral("TARA_PESAGEM_CARCACA")).asFloat()));

    db::Query &itens = Q_Historico_Abertura_Camara_Item;
    // Searches by carcass and half together, because both halves share the record id. Finding it
    // also makes it the current row, which the pH, weight and disqualification steps then work on.
    if (itens.locate(QStringLiteral("ID_REGISTRO_ABATE;BANDA"), {core::Variant(idRegistroAbate), core::Variant(banda)})) {
        // A weight already on the row means that the half was weighed. The test applies only with
        // weighing on, so a label can still be read again for its pH where nothing is weighed.
        if (v_gerar_estoque_abate == QLatin1String("A") && itens.fieldByName(QStringLiteral("PESO_LIQUIDO")).asFloat() != 0) {
            erro(QStringLiteral("Carcaça já Pesada!"));
            return false;
        }
        if (cxGrid1DBTableView1->isEnabled() && cxGrid1DBTableView1->isVisible())
            cxGrid1DBTableView1->setFocus();
        TocarSomLeitura();
        // Hands over the id of the located half. btnConfirmaClick later compares it with the
        // current row, so a weight cannot land on a half whose label was not the one read.
        regrasPesagem.EtiquetaLocalizada(meiaAtual());
        if (vFuncionamentoColetorPH == 1) {
            // Opens the half for editing and puts the cursor in its pH cell, so the value can
            // follow the label directly, without a click in the grid.
            itens.edit();
            const QModelIndex celula =
                cxGrid1DBTableView1->gridModel()->index(itens.recNo() - 1, colunaItem(QStringLiteral("VALOR_PH")));
            cxGrid1DBTableView1->setCurrentIndex(celula);
            cxGrid1DBTableView1->setFocus();
        }
        localizado = true;
    } else {
        erro(QStringLiteral("Registro Abate não localizado para Câmara e Data Abate selecionado!!!"));
        return false;
    }
    return localizado;
}

void TF_DigitacaoPHDetalhe::RegistrarPH(const QString &texto)
{
    // A text that is not a meter's reading (its pH field not a number as the meter sends it, or cut
    // out of a longer number, as from a barcode reader on the meter's line) is unreadable.
    bool legivel = false;
    // Starts at zero and is replaced only by a legible reading, which is how an unreadable packet
    // on a half without a pH comes to record 0.00.
    double medicao = 0;
    if (LeituraPHLegivel(parametroPeriferico, texto))
        if (const std::optional<double> lida = MedicaoPH(parametroPeriferico, texto)) {
            legivel = true;
            medicao = *lida;
        }
    // A pH outside 0 to 14 cannot be real: a fault of the meter or of the line, and nothing of it is kept.
    if (legivel && !PHPossivel(medicao)) {
        MensagemPadrao(QStringLiteral("Leitura de pH inválida (%1)! O pH deve estar entre 0 e 14. Nada foi gravado.")
                           .arg(texto),
                       27, true);
        return;
    }
    db::Query &itens = Q_Historico_Abertura_Camara_Item;
    // An unreadable packet records 0.00 on a half without a pH, but never takes the place of a pH.
    if (!legivel && itens.active() && !itens.isEmpty() && !itens.fieldByName(QStringLiteral("VALOR_PH")).isNull()) {
        MensagemPadrao(QStringLiteral("Leitura de pH ilegível (%1)! O pH registrado foi mantido.").arg(texto), 27, true);
        return;
    }
    // The sound confirms that a reading was taken in. It also plays for an unreadable packet about
    // to be stored as 0.00, and before the test for an empty list, so it does not prove that a row
    // was written.
    TocarSomOK();
    if (!itens.active() || itens.isEmpty())
        return;
    if (itens.state() != db::DataSetState::Edit)
        itens.edit();
    itens.fieldByName(QStringLiteral("VALOR_PH")).setAsFloat(medicao);
    // The post runs the same handlers as a typed pH: shipping check, collection stamps, write and
    // reload. If one of them throws, the error passes through RegistrarLeiturasPH, which still
    // takes care of the readings that are waiting.
    itens.post();
}

void TF_DigitacaoPHDetalhe::DataPacketLeitorPHPacket(const QString &texto)
{
    // Readings are queued in the order of arrival and recorded from there. When a message box is
    // open its event loop can deliver the next packet, so this method may be entered while an
    // earlier reading is still being recorded; the new one then just waits in the queue.
    m_leiturasPH.push_back(texto.trimmed());
    RegistrarLeiturasPH();
}

void TF_DigitacaoPHDetalhe::RegistrarLeiturasPH()
{
    // A reading that arrives while another is being recorded (its message or question open) waits
    // its turn: recording it inside the other would mix the two rows' edits.
    if (m_registrandoPH || m_leiturasPH.empty())
        return;
    m_registrandoPH = true;
    // Runs on success and on error alike. If readings are left over, an error interrupted the
    // loop: the rest is started again from the event queue, after that error has been shown, and
    // under a guard of its own.
    const auto limpa = core::finally([this] {
        m_registrandoPH = false;
        // Readings left behind by a failed one are recorded once its error has been shown.
        if (!m_leiturasPH.empty())
            QMetaObject::invokeMethod(
                this, [this] { ui::guard(DataPacketLeitorPH, [this] { RegistrarLeiturasPH(); }); }, Qt::QueuedConnection);
        LimparLeitorPH();
    });
    while (!m_leiturasPH.empty()) {
        const QString leitura = m_leiturasPH.front();
        // Removed before it is recorded, so a reading that causes an error is not tried again.
        // With three waiting and the second failing, the third is still recorded later and the
        // second is gone.
        m_leiturasPH.pop_front();
        RegistrarPH(leitura);
    }
}

void TF_DigitacaoPHDetalhe::LimparLeitor()
{
    // Empties the source the code came from. For a serial reader, bytes that arrived meanwhile are
    // dropped so they cannot run into the next label; otherwise the text of the visible edit is
    // cleared.
    if (parametroPeriferico.TipoLeitor == QLatin1String("S")) {
        ComPortLeitor->clearBuffers();
        DataPacketLeitor->setDiscardNull(false);
    } else if (pnlCodigoBarra->isVisible()) {
        edtCodBar->clear();
    }
}

void TF_DigitacaoPHDetalhe::LimparLeitorPH()
{
    if (parametroPeriferico.TipoLeitorPH != QLatin1String("S"))
        return;
    ComPortLeitorPH->clearBuffers();
    DataPacketLeitorPH->setDiscardNull(false);
    // Where codes are typed, the cursor goes back to the barcode edit after a pH, ready for the
    // next half. With a serial barcode reader there is no such edit to return to.
    if (parametroPeriferico.TipoLeitor != QLatin1String("S") && edtCodBar->isVisible() && edtCodBar->isEnabled())
        edtCodBar->setFocus();
}

void TF_DigitacaoPHDetalhe::TocarSomOK()
{
    if (PlayerOK1->isEnabled())
        PlayerOK1->Play();
    else
        ui::Beep();
}

void TF_DigitacaoPHDetalhe::TocarSomLeitura()
{
    if (PlayerOK2->isEnabled())
        PlayerOK2->Play();
    else
        ui::Beep();
}

// ---------------------------------------------------------------------------------------------
// Weighing and labels (weighing stays off unless GERAR_ESTOQUE_ABATE is "A")

void TF_DigitacaoPHDetalhe::LimparPesagem()
{
    // Returns the weighing to waiting for a label: rules, panel, confirm and prompt. It is used
    // after errors, confirms, reversals and write-offs. Since it empties the prompt, a caller that
    // wants one must set it afterwards, as btnConfirmaClick does.
    regrasPesagem.LimparPesagem();
    lblPesagemDesativada->clear();
    lblPesagemDesativada->setVisible(false);
    mostraPainel(QStringLiteral("0.000"), QStringLiteral("0.000"), QStringLiteral("0.000"), true);
    DesligaConfirmacao();
    lblMensagem->clear();
    if (edtCodBar->isVisible() && edtCodBar->isEnabled())
        edtCodBar->setFocus();
}

void TF_DigitacaoPHDetalhe::mostraPainel(const QString &bruto, const QString &tara, const QString &liquido, bool rotulos)
{
    lblPesoBruto->setText(rotulos ? QStringLiteral("Peso Bruto") : QString());
    lblTara->setText(rotulos ? QStringLiteral("Tara") : QString());
    lblPesoLiquido->setText(rotulos ? QStringLiteral("Líquido") : QString());
    txtPesoBruto->setText(bruto);
    txtTara->setText(tara);
    txtPesoLiquido->setText(liquido);
}

bool TF_DigitacaoPHDetalhe::buscarOPTendalAtiva()
{
    // Finds the active production order for the selected line and keeps its id, which is written
    // with each weighing. If the lines were not loaded, weighing is not in use and there is
    // nothing to refuse. btnConfirmaClick asks again, as the order may have been closed since the
    // line was chosen.
    if (!Q_Linha.active())
        return true;
    Q_OPTendalAtiva.close();
    Q_OPTendalAtiva.paramByName(QStringLiteral("id_linha_producao"))
        .setValue(Q_Linha.isEmpty() ? core::Variant::null() : Q_Linha.fieldByName(QStringLiteral("ID_LINHA_PRODUCAO")).value());
    Q_OPTendalAtiva.open();
    if (!Q_OPTendalAtiva.isEmpty()) {
        id_tabela_pcp = Q_OPTendalAtiva.fieldByName(QStringLiteral("ID_TABELA_PCP")).asFloat();
        txtOrdemProducao->setText(Q_OPTendalAtiva.fieldByName(QStringLiteral("ID_TABELA_PCP")).asString());
        return true;
    }
    const QString empresa = Q_Linha.isEmpty() ? QString() : Q_Linha.fieldByName(QStringLiteral("CODIGO_EMPRESA")).asString();
    MensagemPadrao(QStringLiteral("Não é possível iniciar/estornar a pesagem! ") + u'\r'
                       + QStringLiteral("Não existe Ordem de Produção Tendal ativa  para a empresa ") + empresa + QStringLiteral(" !"),
                   27, true);
    // The old order is removed from screen and memory, so it cannot be mistaken for the order of
    // the newly chosen line.
    txtOrdemProducao->clear();
    id_tabela_pcp = 0;
    return false;
}

void TF_DigitacaoPHDetalhe::HabilitarPesagem(bool ligar)
{
    for (QWidget *w : std::initializer_list<QWidget *>{btnAbrirPesagem, btnEstorno, grbPesagem, lblMensagem, btnSegundaVia,
                                                       btnBaixarCarcaca, btnBalanca})
        w->setVisible(ligar);
    cxGrid1DBTableView1->setColumnVisible(colunaItem(QStringLiteral("PESO_LIQUIDO")), ligar);
    // Without weighing its keys (F1 to F6) find their buttons disabled and do nothing.
    for (QPushButton *b : {btnAbrirPesagem, btnEstorno, btnSegundaVia, btnBalanca, btnBaixarCarcaca})
        b->setEnabled(ligar);
    // Without weighing no line, order or scale is loaded, and the method ends here. The confirm is
    // disabled separately because it is not among the buttons handled above.
    if (!ligar) {
        btnConfirma->setEnabled(false);
        return;
    }
    LimparPesagem();
    const core::Variant empresa = *Lista.empresaLinha;
    Q_Linha.close();
    Q_Linha.paramByName(QStringLiteral("CODIGO_EMPRESA")).setValue(empresa);
    Q_Linha.open();
    Q_LinhaPadrao.close();
    Q_LinhaPadrao.paramByName(QStringLiteral("CODIGO_EMPRESA")).setValue(empresa);
    Q_LinhaPadrao.open();
    // The combo shows the line that is used: the default one when the user is assigned to it.
    if (!Q_LinhaPadrao.isEmpty())
        Q_Linha.locate(QStringLiteral("ID_LINHA_PRODUCAO"), Q_LinhaPadrao.fieldByName(QStringLiteral("ID_LINHA_PRODUCAO")).value());
    // Setting the value by code does not trigger the combo's activated signal, so cmbLinhaClick is
    // called directly to find the order and open the scale for the line shown.
    cmbLinha->setKeyValue(Q_Linha.isEmpty() ? core::Variant::null() : Q_Linha.fieldByName(QStringLiteral("ID_LINHA_PRODUCAO")).value());
    cmbLinhaClick();
}

void TF_DigitacaoPHDetalhe::cmbLinhaClick()
{
    // Opening and reversing need an active order. The scale is configured afterwards even without
    // one, and ConfigurarBalanca may in turn disable the opening when the station has no scale.
    const bool ativa = buscarOPTendalAtiva();
    btnAbrirPesagem->setEnabled(ativa);
    btnEstorno->setEnabled(ativa);
    ConfigurarBalanca();
}

void TF_DigitacaoPHDetalhe::ConfigurarBalanca()
{
    // Chooses the station's scale, loads its parameters and opens its connection. Without a line
    // the list's company is used. It runs at each change of line or scale, so it must leave
    // nothing of the previous scale open.
    const core::Variant empresa =
        Q_Linha.isEmpty() ? *Lista.empresaLinha : Q_Linha.fieldByName(QStringLiteral("CODIGO_EMPRESA")).value();
    Q_Parametro_Balanca.close();
    Q_Parametro_Balanca.paramByName(QStringLiteral("CODIGO_EMPRESA")).setValue(empresa);
    Q_Parametro_Balanca.paramByName(QStringLiteral("ESTACAO")).setValue(core::Variant(NomeEstacao()));
    Q_Parametro_Balanca.open();
    Q_Parametro_Balanca.first();

    const QString idItem = QStringLiteral("ID_PARAMETRO_BALANCA_ITEM");
    {
        // The scale chosen on this workstation is remembered in an ini file. If none is noted yet,
        // the first one of the query is taken and written down. The block limits the life of the
        // settings object, so it is finished with before the ports are handled.
        QSettings ini(PastaTemporaria() + ArquivoBalancaEstacao, QSettings::IniFormat);
        ini.beginGroup(SecaoBalancaEstacao);
        const QString gravada = ini.value(ChaveBalancaEstacao).toString();
        if (!gravada.isEmpty())
            Q_Parametro_Balanca.locate(idItem, core::Variant(gravada));
        else if (!Q_Parametro_Balanca.isEmpty())
            ini.setValue(ChaveBalancaEstacao, Q_Parametro_Balanca.fieldByName(idItem).asString());
        ini.endGroup();
    }
    balanca = Q_Parametro_Balanca.isEmpty() ? QString() : Q_Parametro_Balanca.fieldByName(idItem).asString();

    // The scale used until now stops talking to the panel before the chosen one is opened.
    FecharPorta(ClientSocketBalanca);
    FecharPorta(ComPortBalanca);
    if (Q_Parametro_Balanca.isEmpty()) {
        MensagemPadrao(QStringLiteral("É Necessário configurar a balança nos parâmetros do Terminal!"), 27, true);
        btnAbrirPesagem->setEnabled(false);
        return;
    }
    // Loads the station's parameters again, this time for the chosen scale. It must come before
    // the lines below, which pass positions, characters and the kind of connection on from that
    // structure.
    CarregarParametrizacaoPeriferico(empresa.toInt(), NomeEstacao(), Q_Parametro_Balanca.fieldByName(idItem).asInteger(),
                                     parametroPeriferico);
    ConfigurarLeituraPeso();
    // Code 0 means that no character is set and gives an empty text, not a byte of value zero.
    // Code 2 gives the single byte 02 as the start or end of the scale's packet.
    auto caracter = [](std::int32_t codigo) {
        return codigo == 0 ? QByteArray() : QByteArray(1, char(codigo));
    };
    ComDataPacketBalanca->setStartString(caracter(parametroPeriferico.CaracterInicio));
    ComDataPacketBalanca->setStopString(caracter(parametroPeriferico.CaracterFim));
    // The company's default tare applies until a label is read; LerCodigoBarras then replaces it
    // with the tare for that half.
    if (!Q_ParametroGado.isEmpty())
        edtTara->setText(core::FormatFloat(kFormatoTara, Q_ParametroGado.fieldByName(QStringLiteral("TARA_PESAGEM_CARCACA")).asFloat()));
    // "S" opens the serial port and "I" the network socket. With another value no connection is
    // opened, and both were closed above.
    if (parametroPeriferico.balancaComunicacao == QLatin1String("S")) {
        AbrirPortaBalanca(ComPortBalanca, parametroPeriferico);
        DetectarPortaSerialBalanca(parametroPeriferico, ComPortBalanca);
    } else if (parametroPeriferico.balancaComunicacao == QLatin1String("I")) {
        AbrirPortaBalanca(ClientSocketBalanca, parametroPeriferico);
        ConexaoBalancaAtiva(ClientSocketBalanca);
    }
}

void TF_DigitacaoPHDetalhe::ConfigurarLeituraPeso()
{
    // Passes the scale's text layout to the parser: where the weight and the stability character
    // stand, how long the weight is and how many decimals it has. It must run after the parameters
    // are loaded for the chosen scale, otherwise the parser would cut the previous scale's layout
    // out of the new texts.
    objBalanca->setPosicaoCaracterEstabilizacao(std::int16_t(parametroPeriferico.PosicoesInicioEstab));
    objBalanca->setCaracterPesoEstavel(parametroPeriferico.CaracterEstab);
    objBalanca->setPosicaoInicioPeso(std::int16_t(parametroPeriferico.PosicoesInicioPeso));
    objBalanca->setTamanhoPeso(std::int16_t(parametroPeriferico.TamanhoString));
    objBalanca->setCasasDecimaisPeso(std::int16_t(parametroPeriferico.NumeroDecimais));
    objBalanca->setUtilizaEstabilizacaoBalanca(std::int16_t(parametroPeriferico.UtilizaEstabilizacaoBalanca));
    objBalanca->setQuantidadeVerificacoesPeso(std::int16_t(parametroPeriferico.QuantidadeVerificacaoPeso));
}

void TF_DigitacaoPHDetalhe::btnAbrirPesagemClick()
{
    if (edtCodBar->isVisible() && edtCodBar->isEnabled()) {
        edtCodBar->clear();
        edtCodBar->setFocus();
    }
    // The caption decides which way the button works, and each branch sets the caption of the
    // other state. The cleared barcode edit above applies to both directions.
    if (btnAbrirPesagem->text() == QLatin1String("F1-&Abrir Pesagem")) {
        // While the weighing is open the half is chosen by its label, not by clicking, so the grid
        // is disabled. Code that would focus the grid checks for this, and edtCodBarExit brings
        // the cursor back to the barcode edit.
        cxGrid1DBTableView1->setEnabled(false);
        btnAbrirPesagem->setText(QStringLiteral("F1-E&ncerrar Pesagem"));
        btnAbrirPesagem->setStyleSheet(QStringLiteral("color:#FF0000;"));
        regrasPesagem.AbrirPesagem();
        lblPesagemDesativada->clear();
        lblPesagemDesativada->setVisible(false);
        mostraPainel(QStringLiteral("0.000"), QStringLiteral("0.000"), QStringLiteral("0.000"), true);
        // Reads the halves again before the first weighing, so weights written by other stations
        // since the screen was opened are known and those halves are refused as already weighed.
        AtualizarItens();
        Q_Historico_Abertura_Camara_Item.first();
    } else {
        btnAbrirPesagem->setText(QStringLiteral("F1-&Abrir Pesagem"));
        btnAbrirPesagem->setStyleSheet(QStringLiteral("color:#008000;"));
        regrasPesagem.EncerrarPesagem();
        lblPesagemDesativada->setText(QStringLiteral("Pesagem Desativada"));
        lblPesagemDesativada->setVisible(true);
        mostraPainel(QString(), QString(), QString(), false);
        cxGrid1DBTableView1->setEnabled(true);
    }
    // Opened or closed, no half is read: the confirm waits for the next label.
    DesligaConfirmacao();
    Label28->setText(QStringLiteral("Código Barras"));
}

void TF_DigitacaoPHDetalhe::btnBalancaClick()
{
    if (btnAbrirPesagem->text() == QLatin1String("F1-&Abrir Pesagem")) {
        ui::MessageDlg(QStringLiteral("É Necessário Abrir a Pesagem!"), ui::MsgDlgType::Warning, ui::mbOK);
        return;
    }
    // The dialog changes balanca through the reference it is given. If it is unchanged on return,
    // the connection in use and the half being weighed are left undisturbed.
    const QString anterior = balanca;
    TF_DigitacaoPHDetalheBalanca(ds_ParametroBalanca, balanca, this).ShowModal();
    if (balanca == anterior)
        return;
    // A weight belongs to the half read and its tare on the scale it hung on: the chosen scale starts
    // as the weighing's opening does, with no half read (its label is read again, which sets its tare).
    regrasPesagem.AbrirPesagem();
    DesligaConfirmacao();
    mostraPainel(QStringLiteral("0.000"), QStringLiteral("0.000"), QStringLiteral("0.000"), true);
    lblMensagem->clear();
    // Reads the scale's id from the station's ini file again and sets balanca from there, rather
    // than using the value left by the dialog.
    ConfigurarBalanca();
}

void TF_DigitacaoPHDetalhe::btnEstornoClick()
{
    if (!btnEstorno->isVisible() || !btnEstorno->isEnabled())
        return;
    // The serial reader is closed while the dialog is open, so its labels do not arrive here and
    // start a weighing behind it. The block below opens it again.
    if (parametroPeriferico.TipoLeitor == QLatin1String("S"))
        FecharPorta(ComPortLeitor);
    regrasPesagem.setEstorno(true);
    // With this off, ProcessarLeituraBalanca ignores what the scale sends, so no weight builds up
    // during the reversal.
    regrasPesagem.setPesando(false);
    auto *estorno = new TF_DigitacaoPHDetalheEstorno(*this, this);
    // Also after an error: the reader open again, the weighing panel reset and the confirm allowed again.
    const auto fim = core::finally([this, estorno] {
        ui::TApplication::Release(estorno);
        AbrirLeitorCodigoBarras();
        LimparPesagem();
        regrasPesagem.setEstorno(false);
    });
    estorno->ShowModal();
}

void TF_DigitacaoPHDetalhe::ProcessarLeituraBalanca(const QString &texto)
{
    // Turns one text from the scale into the panel's weights. Texts are ignored until a label has
    // been read, so the empty scale or the previous half leaves no weight behind.
    if (!regrasPesagem.Pesando())
        return;
    // Taken before the configured wait below, so the stored time is that of the arrival. Without
    // evidence to keep, the clock is not read.
    const QDateTime chegada = v_guarda_evidencia_pesagem ? RelogioBalanca() : QDateTime();
    try {
        // This wait blocks the interface thread, so keys and other readings stand still for that
        // many milliseconds at each text from the scale.
        if (parametroPeriferico.TempoEspera > 0)
            QThread::msleep(static_cast<unsigned long>(parametroPeriferico.TempoEspera));
        objBalanca->processarString(core::Variant(texto));
        if (v_guarda_evidencia_pesagem) {
            // Stability counts only for a text that could be read. A damaged one is still recorded
            // as evidence, marked unread and unstable, together with its raw text.
            const bool lida = objBalanca->StringProcessada() && !objBalanca->PacoteDanificado();
            leiturasBalanca.Registrar({chegada, texto, objBalanca->Peso(), lida && objBalanca->PesoEstavel(), lida});
        }
        // A string the parser could not read (its weight kept from before, its stability character
        // read from garbage) leaves the panel and the confirm as they were.
        if (!objBalanca->StringProcessada() || objBalanca->PacoteDanificado())
            return;
        // Weight, stability, tare and the automatic option decide together what to show. An empty
        // result means that this reading changes nothing on the panel.
        const std::optional<TPainelPesagem> painel = regrasPesagem.ProcessarLeituraBalanca(
            objBalanca->Peso(), objBalanca->PesoEstavel(), edtTara->text(), chkPesagemAuto->isChecked());
        if (!painel)
            return;
        mostraPainel(painel->txtPesoBruto, painel->txtTara, painel->txtPesoLiquido, true);
        // Painted at once rather than at the next event, because an automatic confirm may follow
        // in this same call and keep the interface busy while it saves.
        pnlPesagem->repaint();
        Led(LedConfirma, painel->LedConfirmaLigado);
        btnConfirma->setEnabled(painel->btnConfirmaHabilitado);
        if (painel->ConfirmarAgora)
            btnConfirmaClick();
    } catch (const core::EAbort &) {
        // A silent abort passes unchanged, since its message has been shown already. Other errors
        // get a prefix that tells the operator they arose while weighing.
        throw;
    } catch (const core::Exception &e) {
        throw core::Exception(QStringLiteral("Erro na Rotina de Pesagem Genérica. Erro:") + e.message());
    }
}

void TF_DigitacaoPHDetalhe::btnConfirmaClick()
{
    atualizandoPH = false;
    if (regrasPesagem.ConfirmacaoBloqueada())
        return;
    // The moment and the scale's last second of readings are captured before the checks and the
    // header save below. Those can take longer than a second, after which the readings that led to
    // this confirm could no longer be found.
    const QDateTime momentoConfirmacao = v_guarda_evidencia_pesagem ? RelogioBalanca() : QDateTime();
    const std::vector<TLeituraBalanca> leiturasConfirmacao =
        v_guarda_evidencia_pesagem ? leiturasBalanca.UltimoSegundo(momentoConfirmacao) : std::vector<TLeituraBalanca>();
    // Whatever the outcome, the panel is reset and the next label asked for. The prompt is set
    // after LimparPesagem because that call empties it.
    const auto fim = core::finally([this] {
        LimparPesagem();
        lblMensagem->setText(QStringLiteral("Aguardando Leitura da Carcaça..."));
        atualizandoPH = true;
    });
    auto recusa = [this] {
        regrasPesagem.setV_erro(true);
        regrasPesagem.setPesando(false);
    };
    // A weight belongs to the half whose label was read in this weighing, and is written on its row only.
    if (!regrasPesagem.MeiaLida(meiaAtual())) {
        MensagemPadrao(QStringLiteral("Leia a etiqueta da carcaça antes de confirmar a pesagem!"), 27, true);
        recusa();
        return;
    }
    // Kept evidence is the scale's frames the weight was read from: a confirm without any has none.
    if (v_guarda_evidencia_pesagem && !m_confirmaPesoAbate && leiturasConfirmacao.empty()) {
        MensagemPadrao(QStringLiteral("Nenhuma leitura da balança no último segundo! Leia a etiqueta da carcaça e pese novamente."),
                       27, true);
        recusa();
        return;
    }
    // The order is looked up again at the moment of the confirm, since its id is stored with the
    // weight. The method shows its own message, so here the confirm is only refused.
    if (!buscarOPTendalAtiva()) {
        recusa();
        return;
    }
    if (regrasPesagem.Peso_Gravar() <= 0) {
        MensagemPadrao(QStringLiteral("É Necessário Informar o Peso!"), 27, true);
        recusa();
        return;
    }
    // The edit may hold text that is no number, as the operator can type in it. An unreadable tare
    // is refused instead of counting as zero, because it also enters the gross weight.
    const std::optional<double> taraLida = TRegrasPesagem::LerTara(edtTara->text());
    if (!taraLida) {
        MensagemPadrao(QStringLiteral("Tara inválida! Informe a tara da carcaça <F8> e leia a etiqueta novamente."), 27, true);
        recusa();
        return;
    }
    db::Query &itens = Q_Historico_Abertura_Camara_Item;
    // The label reading made the same test, but the row may have been refreshed since then. A
    // weight that is not 0 has to be reversed before the half can be weighed again.
    if (itens.isEmpty() || itens.fieldByName(QStringLiteral("PESO_LIQUIDO")).asFloat() != 0) {
        MensagemPadrao(QStringLiteral("Carcaça já Pesada, É necessário Fazer o estorno da Mesma!"), 27, true);
        recusa();
        return;
    }

    db::Query &abertura = MainTableLista();
    // The first weighing of a chamber that has no opening time yet supplies it. Later weighings
    // find the field filled and leave it alone.
    if (abertura.fieldByName(QStringLiteral("DATA_ABERTURA_CAMARA")).isNull()) {
        if (abertura.state() != db::DataSetState::Edit && abertura.state() != db::DataSetState::Insert)
            abertura.edit();
        abertura.fieldByName(QStringLiteral("DATA_ABERTURA_CAMARA")).setAsDateTime(DataHoraServidor());
    }
    // Saved before the weighing's transaction, which the base's save would end.
    if (abertura.state() == db::DataSetState::Edit && RegistroAlterado(&abertura)) {
        Grava();
        Altera();
    }

    // Copied now, because the rules object is reset when the weighing ends or fails, and these two
    // numbers are used for the row, for the server statement and for the evidence.
    const double pesoGravar = regrasPesagem.Peso_Gravar();
    const double tara = *taraLida;
    // The row, the server statement and the evidence succeed or fail together. The post below
    // reaches the server through the after-post handler; as it changes no pH, it stamps nothing
    // and applies the half alone, within this transaction.
    db::Transaction transacao(itens.database());
    try {
        if (itens.state() != db::DataSetState::Edit)
            itens.edit();
        itens.fieldByName(QStringLiteral("PESO_LIQUIDO")).setAsFloat(pesoGravar);
        // The gross weight is derived, not read from the scale: a tare of 2.5 and a net weight of
        // 118.0 are stored as 120.5. The three stored values thus always add up.
        itens.fieldByName(QStringLiteral("PESO_BRUTO")).setAsFloat(tara + pesoGravar);
        itens.fieldByName(QStringLiteral("TARA")).setAsFloat(tara);
        itens.fieldByName(QStringLiteral("ID_TABELA_PCP_TENDAL")).setAsFloat(id_tabela_pcp);
        itens.fieldByName(QStringLiteral("USUARIO_PESAGEM")).setAsString(UsuarioBanco());
        itens.fieldByName(QStringLiteral("TIPO_PESAGEM")).setAsString(QStringLiteral("B"));
        itens.fieldByName(QStringLiteral("NOME_TERMINAL")).setAsString(nomeTerminal);
        itens.post();

        ExecutarGravaPesagem(tara, pesoGravar);
        if (v_guarda_evidencia_pesagem)
            GravarEvidenciaPesagem(tara, pesoGravar, momentoConfirmacao, leiturasConfirmacao);
        transacao.commit();
    } catch (const core::Exception &e) {
        transacao.rollback();
        // Nothing of the weighing is on the server: the row shows what the server holds, and no
        // weighing user, terminal or order of the failed attempt is written onto the half later.
        itens.cancel();
        itens.cancelUpdates();
        try {
            AtualizarItens();
        } catch (const core::Exception &) {
            core::logIgnoredError("reloading the items after a failed weighing");
        }
        regrasPesagem.LimparPesagem();
        atualizandoPH = true;
        // An abort has been explained to the user already and only needs to go on. For other
        // errors the message is shown here and the method ends, with the row already back to the
        // server's values.
        if (dynamic_cast<const core::EAbort *>(&e))
            throw;
        ui::MessageDlg(QStringLiteral("Erro ao Executar a pesagem : ") + e.message(), ui::MsgDlgType::Warning, ui::mbOK);
        return;
    }
    // Played only after the commit, so the sound means that the weighing is really stored.
    TocarSomOK();
    // The weights, the order and the quarters' effects as the server wrote them. The weighing is
    // saved: a connection lost just now is not reported as its failure, the items are read again
    // when the connection is back.
    try {
        AtualizarItens();
    } catch (const core::Exception &) {
        core::logIgnoredError("reloading the items after a weighing");
    }
}

void TF_DigitacaoPHDetalhe::ExecutarGravaPesagem(double tara, double pesoLiquido)
{
    db::Query &itens = Q_Historico_Abertura_Camara_Item;
    // Hands the weights of the current half to the server's own statement. It must run inside the
    // transaction of btnConfirmaClick, after the row's post and before the commit, and it derives
    // the gross weight the same way as the row does.
    Q_GravaPesagem.paramByName(QStringLiteral("id_hist_abertura_camara_item"))
        .setValue(itens.fieldByName(QStringLiteral("ID_HIST_ABERTURA_CAMARA_ITEM")).value());
    Q_GravaPesagem.paramByName(QStringLiteral("peso_bruto")).setAsFloat(tara + pesoLiquido);
    Q_GravaPesagem.paramByName(QStringLiteral("peso_liquido")).setAsFloat(pesoLiquido);
    Q_GravaPesagem.paramByName(QStringLiteral("tara")).setAsFloat(tara);
    Q_GravaPesagem.paramByName(QStringLiteral("id_registro_abate")).setValue(itens.fieldByName(QStringLiteral("ID_REGISTRO_ABATE")).value());
    Q_GravaPesagem.paramByName(QStringLiteral("banda")).setValue(itens.fieldByName(QStringLiteral("BANDA")).value());
    Q_GravaPesagem.execSql();
}

void TF_DigitacaoPHDetalhe::GravarEvidenciaPesagem(double tara, double pesoLiquido, const QDateTime &momento,
                                                   const std::vector<TLeituraBalanca> &leituras)
{
    // Stores what the scale sent in the last second before the confirm, next to the weights
    // derived from it. The half is taken from the current row, so the row must not have moved
    // since the post.
    db::Query &itens = Q_Historico_Abertura_Camara_Item;
    db::Query &q = Q_GravaEvidenciaPesagem;
    q.paramByName(QStringLiteral("ID_HIST_ABERTURA_CAMARA_ITEM"))
        .setValue(itens.fieldByName(QStringLiteral("ID_HIST_ABERTURA_CAMARA_ITEM")).value());
    q.paramByName(QStringLiteral("ID_REGISTRO_ABATE")).setValue(itens.fieldByName(QStringLiteral("ID_REGISTRO_ABATE")).value());
    q.paramByName(QStringLiteral("BANDA")).setValue(itens.fieldByName(QStringLiteral("BANDA")).value());
    // Without a known scale the parameter is set to Null. Converting the empty text would give 0,
    // which would look like the id of a scale.
    if (balanca.isEmpty())
        q.paramByName(QStringLiteral("ID_PARAMETRO_BALANCA_ITEM")).clear();
    else
        q.paramByName(QStringLiteral("ID_PARAMETRO_BALANCA_ITEM")).setAsFloat(balanca.toDouble());
    q.paramByName(QStringLiteral("NOME_TERMINAL")).setAsString(nomeTerminal);
    q.paramByName(QStringLiteral("PESO_BRUTO")).setAsFloat(tara + pesoLiquido);
    q.paramByName(QStringLiteral("TARA")).setAsFloat(tara);
    q.paramByName(QStringLiteral("PESO_LIQUIDO")).setAsFloat(pesoLiquido);
    // The time of the confirm by the terminal, captured before saving began, and not the time at
    // which this row is written.
    q.paramByName(QStringLiteral("DATA_HORA_TERMINAL")).setAsDateTime(core::TDateTime::fromDateTime(momento));
    q.paramByName(QStringLiteral("LEITURAS_BALANCA")).setAsString(LeiturasBalancaParaTexto(leituras));
    // Written with the commit, in the same round trip: a failure undoes the whole weighing.
    q.execSqlAtCommit();
}

void TF_DigitacaoPHDetalhe::PesarComPesoAbate(int banda, int idRegistroAbate)
{
    // Weighs a half with its slaughter weight instead of the scale. The weight is placed in the
    // rules as if it had been measured, and the normal confirm does the rest, with its checks for
    // label, order and tare. Without a slaughter weight nothing happens.
    Q_PesoAbate.close();
    Q_PesoAbate.paramByName(QStringLiteral("banda")).setAsInteger(banda);
    Q_PesoAbate.paramByName(QStringLiteral("id_registro_abate")).setAsInteger(idRegistroAbate);
    Q_PesoAbate.open();
    if (Q_PesoAbate.isEmpty())
        return;
    regrasPesagem.setPeso_Gravar(Q_PesoAbate.fieldByName(QStringLiteral("PESO_ABATE")).asFloat());
    // Tells the confirm that no readings from a scale exist, so it does not refuse for lack of
    // evidence. It is reset even if the confirm throws; left on, it would waive that demand for
    // the next real weighing.
    m_confirmaPesoAbate = true;
    const auto fim = core::finally([this] { m_confirmaPesoAbate = false; });
    btnConfirmaClick();
}

void TF_DigitacaoPHDetalhe::btnBaixarCarcacaClick()
{
    // Asks for a password, checks the permission and then opens the manual write-off. As in the
    // reversal, the serial reader is closed and the scale ignored meanwhile, and both are restored
    // on each way out, including a cancelled login.
    if (parametroPeriferico.TipoLeitor == QLatin1String("S"))
        FecharPorta(ComPortLeitor);
    regrasPesagem.setPesando(false);
    atualizandoPH = false;
    // Declared before the dialogs, so that it runs after they are released.
    const auto fim = core::finally([this] {
        AbrirLeitorCodigoBarras();
        LimparPesagem();
        atualizandoPH = true;
    });
    TF_VerificaSenha verificaSenha(this);
    verificaSenha.Usuario->setText(UsuarioBanco());
    verificaSenha.ShowModal();
    if (!verificaSenha.Conectou)
        return;
    // The permission belongs to the user who has just logged in to the dialog, who may be a
    // supervisor and not the one signed on at the station. That same name is kept below for the
    // write-off.
    if (!PermiteBaixaManual(verificaSenha.Usuario->text())) {
        ui::MessageDlg(QStringLiteral("Usuário sem permissão para esta operação!"), ui::MsgDlgType::Error, ui::mbOK);
        return;
    }
    UsuarioBaixaManual = verificaSenha.Usuario->text();
    TF_DigitacaoPHDetalheBaixaManual baixaManual(*this, this);
    baixaManual.ShowModal();
}

bool TF_DigitacaoPHDetalhe::PermiteBaixaManual(const QString &usuario)
{
    Q_PermiteBaixaManual.close();
    Q_PermiteBaixaManual.paramByName(QStringLiteral("USUARIO")).setAsString(usuario);
    Q_PermiteBaixaManual.open();
    // A user without a row has no permission, and neither has one whose setting is Null or
    // anything other than 1.
    return !Q_PermiteBaixaManual.isEmpty()
           && Q_PermiteBaixaManual.fieldByName(QStringLiteral("PERMITE_BAIXA_CARCACA_MANUAL")).asInteger() == 1;
}

// ---------------------------------------------------------------------------------------------
// Keys

void TF_DigitacaoPHDetalhe::DesligaConfirmacao()
{
    Led(LedConfirma, false);
    btnConfirma->setEnabled(false);
}

bool TF_DigitacaoPHDetalhe::pesagemAberta() const
{
    // Derived from the button, as the weighing keeps no separate flag here. A hidden button means
    // that weighing is not enabled, whatever its caption says.
    return btnAbrirPesagem->isVisible() && btnAbrirPesagem->text() != QLatin1String("F1-&Abrir Pesagem");
}

QString TF_DigitacaoPHDetalhe::meiaAtual() const
{
    const db::Query &itens = Q_Historico_Abertura_Camara_Item;
    // An empty text stands for no current half, so the callers need not test the query themselves
    // before comparing or handing over the id.
    if (!itens.active() || itens.isEmpty())
        return QString();
    return itens.fieldByName(QStringLiteral("ID_HIST_ABERTURA_CAMARA_ITEM")).asString();
}

void TF_DigitacaoPHDetalhe::clicaSeHabilitado(QPushButton *botao)
{
    if (botao->isEnabled())
        botao->click();
}

void TF_DigitacaoPHDetalhe::keyPressEvent(QKeyEvent *event)
{
    // Maps the function keys to the buttons they name. A key whose button is hidden or disabled is
    // still consumed and simply does nothing, so it does not reach the base class with another
    // meaning.
    switch (event->key()) {
    case Qt::Key_F1:
        if (btnAbrirPesagem->isVisible())
            clicaSeHabilitado(btnAbrirPesagem);
        return;
    case Qt::Key_F2:
        if (btnEstorno->isVisible())
            clicaSeHabilitado(btnEstorno);
        return;
    case Qt::Key_F3:
        clicaSeHabilitado(btnSegundaVia);
        return;
    case Qt::Key_F4:
        if (btnBaixarCarcaca->isVisible())
            clicaSeHabilitado(btnBaixarCarcaca);
        return;
    case Qt::Key_F5:
        clicaSeHabilitado(btnConfirma);
        return;
    case Qt::Key_F6:
        clicaSeHabilitado(btnBalanca);
        return;
    case Qt::Key_F8:
        // Entered by its shortcut, the tare is selected whole (also when it has the focus already):
        // a tare typed replaces it.
        if (grbPesagem->isVisible()) {
            edtTara->setFocus(Qt::ShortcutFocusReason);
            edtTara->selectAll();
        }
        return;
    case Qt::Key_F11:
        // Folds or unfolds the chamber view while it is shown. Without the view, F11 keeps the
        // meaning it has in the base class.
        if (pnlPainelCamara->isVisible())
            pnlPainelCamara->Recolher(!pnlPainelCamara->Recolhido());
        else
            TF_DetailGrid5::keyPressEvent(event);
        return;
    default:
        TF_DetailGrid5::keyPressEvent(event);
    }
}

void TF_DigitacaoPHDetalhe::FormKeyPress(QChar &key)
{
    // Enter counts as the grid's also when the focus is in the editor inside a cell, which is why
    // the grid is looked up from the focused widget. Setting the key to null consumes it, so the
    // base class does not move on to the next field as well.
    if (key == u'\r' && dataGridOf(QApplication::focusWidget()) == cxGrid1DBTableView1) {
        if (cxGrid1DBTableView1EditKeyDown(Qt::Key_Return)) {
            key = QChar();
            return;
        }
    }
    TF_DetailGrid5::FormKeyPress(key);
}

bool TF_DigitacaoPHDetalhe::eventFilter(QObject *watched, QEvent *event)
{
    // Sees events of the whole application, so each case first checks which object the event is
    // for. Leaving a field is only observed: the event goes on to the base class and the focus
    // change is not stopped.
    if (event->type() == QEvent::FocusOut) {
        if (watched == edtCodBar)
            ui::guard(edtCodBar, [this, event] { edtCodBarExit(static_cast<QFocusEvent *>(event)->reason()); });
        else if (watched == cxDBDateEditFimColeta) {
            // Going back with Shift+Tab, a click elsewhere, the calendar pop-up or another window go
            // where the user chose.
            const auto reason = static_cast<QFocusEvent *>(event)->reason();
            if (reason != Qt::BacktabFocusReason && reason != Qt::MouseFocusReason && reason != Qt::PopupFocusReason
                && reason != Qt::ActiveWindowFocusReason)
                ui::guard(cxDBDateEditFimColeta, [this] { cxDBDateEditFimColetaExit(); });
        }
    }
    if (event->type() == QEvent::KeyPress && watched == DBEdit2
        && static_cast<QKeyEvent *>(event)->key() == Qt::Key_F3) {
        // Opens the inspector search and swallows the key. Without returning true, the same F3
        // would go on and press the button for the second copy of the label.
        ui::guard(DBEdit2, [this] { SpeedButton2Click(); });
        return true;
    }
    return TF_DetailGrid5::eventFilter(watched, event);
}

// ---------------------------------------------------------------------------------------------
// Disqualifications

QString TF_DigitacaoPHDetalhe::BandaAnomalia(const core::Variant &banda) const
{
    // Turns a half into the text under which its disqualifications are stored. If the company does
    // not separate halves, both share AB. If it does, half 1 is A and the others are B.
    const bool porBanda = !Q_ParametroGado.isEmpty()
                          && Q_ParametroGado.fieldByName(QStringLiteral("UTILIZA_DESCLASSIFICACAO_BANDA")).asInteger() != 0;
    if (!porBanda)
        return QStringLiteral("AB");
    // No band (an opening without halves) is no half A, as a null compared with 1 never equals it.
    return !banda.isNullOrEmpty() && banda.toInt() == 1 ? QStringLiteral("A") : QStringLiteral("B");
}

void TF_DigitacaoPHDetalhe::AbrirAnomalias(const core::Variant &idRegistroAbate, const core::Variant &banda)
{
    const QString textoBanda = BandaAnomalia(banda);
    // Skips the query when the same carcass and text are already loaded. Without separate halves,
    // moving from one half to the other of a carcass therefore costs no round trip. A null id is
    // not treated as loaded, so it is queried again.
    if (Q_HistoricoAnomalia.active() && m_anomaliasRegistro.toString() == idRegistroAbate.toString()
        && m_anomaliasBanda == textoBanda && !idRegistroAbate.isNullOrEmpty())
        return;
    Q_HistoricoAnomalia.close();
    Q_HistoricoAnomalia.paramByName(QStringLiteral("id_registro_abate")).setValue(idRegistroAbate);
    Q_HistoricoAnomalia.paramByName(QStringLiteral("banda")).setAsString(textoBanda);
    Q_HistoricoAnomalia.open();
    m_anomaliasRegistro = idRegistroAbate;
    m_anomaliasBanda = textoBanda;
}

void TF_DigitacaoPHDetalhe::ReabrirAnomalias(const core::Variant &idRegistroAbate, const QString &textoBanda)
{
    // Always reads from the server, even for the carcass already shown. It is meant for the
    // moments after rows were added, removed or possibly changed by others, where AbrirAnomalias
    // would keep the old list.
    Q_HistoricoAnomalia.close();
    Q_HistoricoAnomalia.paramByName(QStringLiteral("id_registro_abate")).setValue(idRegistroAbate);
    Q_HistoricoAnomalia.paramByName(QStringLiteral("banda")).setAsString(textoBanda);
    Q_HistoricoAnomalia.open();
    m_anomaliasRegistro = idRegistroAbate;
    m_anomaliasBanda = textoBanda;
}

QSet<QString> TF_DigitacaoPHDetalhe::ItensMarcados() const
{
    // Collects the ids of the ticked halves by position, without moving the current row. Ids are
    // used since they stay valid after a reload, when row numbers may have changed.
    const db::Query &itens = Q_Historico_Abertura_Camara_Item;
    const int selecionado = itens.fieldByName(QStringLiteral("SELECIONADO")).index();
    const int chave = itens.fieldByName(QStringLiteral("ID_HIST_ABERTURA_CAMARA_ITEM")).index();
    QSet<QString> marcados;
    for (int row = 0; row < itens.recordCount(); ++row)
        if (itens.valueAt(row, selecionado).toString() == QLatin1String("1"))
            marcados.insert(itens.valueAt(row, chave).toString());
    return marcados;
}

bool TF_DigitacaoPHDetalhe::VariosItensSelecionados()
{
    const int coluna = colunaItem(QStringLiteral("SELECIONADO"));
    int marcados = 0;
    cxGrid1DBTableView1->forEachRow([&](int row) {
        if (cxGrid1DBTableView1->gridModel()->cellValue(row, coluna).toString() == QLatin1String("1"))
            ++marcados;
    });
    // A single tick does not count as a group: with one or none the disqualification buttons work
    // on the current row, whichever row is ticked. Two ticks or more bring up the question about
    // all selected halves.
    return marcados > 1;
}

void TF_DigitacaoPHDetalhe::IncluirAnomalias(const QStringList &motivos, const QString &banda,
                                             const core::Variant &idRegistroAbate)
{
    for (const QString &motivo : motivos) {
        // Read again for each reason, so the search sees rows added in the previous round or by
        // another station. A reason that is already there is skipped and not stored twice.
        ReabrirAnomalias(idRegistroAbate, banda);
        if (Q_HistoricoAnomalia.locate(QStringLiteral("MOTIVO_DESCLASSIFICACAO"), core::Variant(motivo)))
            continue;
        // Appending fetches the key, and the post at the end of the round checks shipping and
        // writes the row. Each reason is thus saved on its own: if the third fails, the first two
        // remain on the server.
        Q_HistoricoAnomalia.append();
        Q_HistoricoAnomalia.fieldByName(QStringLiteral("MOTIVO_DESCLASSIFICACAO")).setAsString(motivo);
        Q_HistoricoAnomalia.fieldByName(QStringLiteral("RESULTADO_CLASSIFICACAO")).setAsString(QStringLiteral("NE"));
        Q_HistoricoAnomalia.fieldByName(QStringLiteral("BANDA")).setAsString(banda);
        Q_HistoricoAnomalia.fieldByName(QStringLiteral("PONTO_CONTROLE"))
            .setAsString(RBCamara->isChecked() ? QStringLiteral("CAM") : QStringLiteral("PH"));
        Q_HistoricoAnomalia.fieldByName(QStringLiteral("ID_REGISTRO_ABATE")).setValue(idRegistroAbate);
        Q_HistoricoAnomalia.fieldByName(QStringLiteral("MANUAL")).setAsInteger(1);
        Q_HistoricoAnomalia.post();
    }
}

void TF_DigitacaoPHDetalhe::Q_HistoricoAnomaliaNewRecord()
{
    Q_HistoricoAnomalia.fieldByName(QStringLiteral("ID_HISTORICO_ANOMALIA"))
        .setAsFloat(ProximoSequencial(QStringLiteral("NORVA_PEC.SQ_HISTORICO_ANOMALIA")));
}

void TF_DigitacaoPHDetalhe::Q_HistoricoAnomaliaBeforePost()
{
    db::Query &itens = Q_Historico_Abertura_Camara_Item;
    // The check uses the current row of the items, not the carcass named in the new
    // disqualification. Code that adds rows for several halves must therefore move the items to
    // each half first, as the group action does.
    if (!ValidaRegistroExpedido(itens.fieldByName(QStringLiteral("ID_HIST_ABERTURA_CAMARA_ITEM")).value()))
        core::Abort();
}

void TF_DigitacaoPHDetalhe::Q_HistoricoAnomaliaAfterPost()
{
    // Sends the new row at once, so a constraint of the server is reported for this reason and not
    // for a later one.
    Q_HistoricoAnomalia.database().applyUpdates({&Q_HistoricoAnomalia});
}

void TF_DigitacaoPHDetalhe::btnAdicionaAnomaliaClick()
{
    db::Query &itens = Q_Historico_Abertura_Camara_Item;
    // Offers the reasons not yet recorded for the current half and adds the chosen ones, to that
    // half or, after a question, to the ticked halves. The pending edit is settled first, so that
    // a refused pH shows up before the search opens.
    itens.checkBrowseMode();
    if (itens.isEmpty())
        return;
    itens.edit();

    const core::Variant registro = itens.fieldByName(QStringLiteral("ID_REGISTRO_ABATE")).value();
    const QString banda = BandaAnomalia(itens.fieldByName(QStringLiteral("BANDA")).value());
    // The record id is a number of our own rows and the band one of three fixed texts.
    QString sql = QStringLiteral(
                      "select m.sigla \"Motivo\", m.descricao \"Descrição\""
                      "  from norva_pec.motivo_desclassificacao m"
                      " where nvl(m.ativo,1) = 1"
                      "   and not exists (select 1 from norva_pec.historico_anomalia h"
                      "                    where h.motivo_desclassificacao = m.sigla"
                      "                      and h.id_registro_abate = %1"
                      "                      and h.banda = '%2')")
                      .arg(QString::number(registro.toInt64()), banda);
    // The radio button limits the list to the reasons meant for the chamber or for the pH.
    // IncluirAnomalias reads the same button again to record the control point.
    sql += RBCamara->isChecked() ? QStringLiteral(" and m.visib_camara = 1") : QStringLiteral(" and m.visib_PH = 1");

    std::unique_ptr<QStringList> motivos;
    {
        // The inner block destroys the search dialog before any row is changed, so it does not
        // stay behind the question and the progress bar. A null result means that nothing was
        // chosen.
        TF_PesquisaMultiplaSelecao pesquisa(this);
        for (QWidget *w : std::initializer_list<QWidget *>{pesquisa.RadioMaiuscula, pesquisa.RadioMinuscula, pesquisa.RadioIdentico})
            w->hide();
        pesquisa.B_Cancela->hide();
        motivos = pesquisa.Open(sql, 1, 2, 1, QString());
    }
    if (!motivos)
        return;

    // The loop below moves the items from half to half, so the starting one is remembered to
    // return to it after the reload.
    const core::Variant itemAtual = itens.fieldByName(QStringLiteral("ID_HIST_ABERTURA_CAMARA_ITEM")).value();
    try {
        if (VariosItensSelecionados()) {
            if (ui::MessageDlg(QStringLiteral("Deseja inserir esta Anomalia para todos os resgistros selecionados ?"),
                               ui::MsgDlgType::Confirmation, ui::mbYes | ui::mbNo)
                != ui::mrYes)
                return;
            itens.checkBrowseMode();
            Gauge1->setMaximum(itens.recordCount());
            Gauge1->setValue(0);
            Gauge1->show();
            const int colSel = colunaItem(QStringLiteral("SELECIONADO"));
            const int colId = colunaItem(QStringLiteral("ID_HIST_ABERTURA_CAMARA_ITEM"));
            // Ids and ticks are copied before anything is moved, because the search and the
            // progress repaint in the loop work on the same query that the grid shows.
            std::vector<std::pair<core::Variant, bool>> linhas;
            cxGrid1DBTableView1->forEachRow([&](int row) {
                linhas.emplace_back(cxGrid1DBTableView1->gridModel()->cellValue(row, colId),
                                    cxGrid1DBTableView1->gridModel()->cellValue(row, colSel).toString() == QLatin1String("1"));
            });
            // Asking for half 1 reveals the mode: AB means that one entry serves the whole
            // carcass, A means separate entries.
            const bool porBanda = BandaAnomalia(core::Variant(1)) != QLatin1String("AB");
            for (const auto &[id, marcado] : linhas) {
                if (marcado && itens.locate(QStringLiteral("ID_HIST_ABERTURA_CAMARA_ITEM"), id)) {
                    const int bandaLinha = itens.fieldByName(QStringLiteral("BANDA")).asInteger();
                    // With one entry for the whole carcass only the row of half 1 adds it. A
                    // carcass with both halves ticked would otherwise be handled twice.
                    if (porBanda || bandaLinha == 1)
                        IncluirAnomalias(*motivos, BandaAnomalia(core::Variant(bandaLinha)),
                                         itens.fieldByName(QStringLiteral("ID_REGISTRO_ABATE")).value());
                }
                // Advances for unticked rows as well, since the maximum is the number of all
                // halves. The repaint is immediate because the loop does not return to the event
                // loop between rows.
                Gauge1->setValue(Gauge1->value() + 1);
                repaint();
            }
        } else {
            IncluirAnomalias(*motivos, banda, registro);
        }
        itens.checkBrowseMode();
        // A full reopen, since disqualifications can change the classification the server gives to
        // the halves. It also clears the ticks, so the group is not processed again by mistake.
        AtualizarItensEm(itemAtual);
        Gauge1->hide();
    } catch (const core::EAbort &) {
        Gauge1->hide();
        throw;
    } catch (const std::exception &e) {
        Gauge1->hide();
        // The disqualifications as the server holds them: not one that was refused (the same reason
        // added by another station meanwhile).
        try {
            ReabrirAnomalias(m_anomaliasRegistro, m_anomaliasBanda);
        } catch (const core::Exception &) {
            core::logIgnoredError("reloading the disqualifications after a refused one");
        }
        ui::MessageDlg(QStringLiteral("Erro ") + QString::fromUtf8(e.what()), ui::MsgDlgType::Warning, ui::mbOK);
    }
}

void TF_DigitacaoPHDetalhe::AtualizarItensEm(const core::Variant &idItem)
{
    db::Query &itens = Q_Historico_Abertura_Camara_Item;
    // Reopens the items without trying the shorter way of AtualizarItens, and finds the half by
    // id. The disqualifications are then read anew, because the carcass is usually the same and
    // AbrirAnomalias would keep the old list.
    itens.close();
    itens.open();
    itens.locate(QStringLiteral("ID_HIST_ABERTURA_CAMARA_ITEM"), idItem);
    if (!itens.isEmpty())
        ReabrirAnomalias(itens.fieldByName(QStringLiteral("ID_REGISTRO_ABATE")).value(),
                         BandaAnomalia(itens.fieldByName(QStringLiteral("BANDA")).value()));
}

void TF_DigitacaoPHDetalhe::btnExcluiAnomaliaClick()
{
    // Removes the selected disqualification from the current half or, after a question, the same
    // reason from the ticked halves. Without a loaded disqualification there is nothing to remove.
    if (!Q_HistoricoAnomalia.active() || Q_HistoricoAnomalia.isEmpty())
        return;
    db::Query &itens = Q_Historico_Abertura_Camara_Item;
    itens.checkBrowseMode();
    const core::Variant itemAtual = itens.fieldByName(QStringLiteral("ID_HIST_ABERTURA_CAMARA_ITEM")).value();
    auto exclui = [this](const core::Variant &idAnomalia, const core::Variant &registro, const QString &banda) {
        Q_ExcluiAnomalia.paramByName(QStringLiteral("id_historico_anomalia")).setValue(idAnomalia);
        Q_ExcluiAnomalia.paramByName(QStringLiteral("id_registro_abate")).setValue(registro);
        // The statement wants the half as a number: A is 1, B is 2, and the shared AB becomes 0.
        Q_ExcluiAnomalia.paramByName(QStringLiteral("banda"))
            .setAsInteger(banda == QLatin1String("A") ? 1 : banda == QLatin1String("B") ? 2 : 0);
        Q_ExcluiAnomalia.execSql();
    };
    // Runs on each exit from here on, also when the question is answered with no or the server
    // refuses. The id is captured by value, since the loop moves the items away from the starting
    // half.
    const auto recarrega = core::finally([this, itemAtual] { AtualizarItensEm(itemAtual); });
    try {
        if (VariosItensSelecionados()) {
            if (ui::MessageDlg(QStringLiteral("Deseja Excluir esta Anomalia para todos os resgistros selecionados ?"),
                               ui::MsgDlgType::Confirmation, ui::mbYes | ui::mbNo)
                != ui::mrYes)
                return;
            Gauge1->setMaximum(itens.recordCount());
            Gauge1->setValue(0);
            Gauge1->show();
            // Taken before the loop, because ReabrirAnomalias replaces the rows from which the
            // reason was chosen.
            const QString motivo = Q_HistoricoAnomalia.fieldByName(QStringLiteral("MOTIVO_DESCLASSIFICACAO")).asString();
            const int colSel = colunaItem(QStringLiteral("SELECIONADO"));
            const int colId = colunaItem(QStringLiteral("ID_HIST_ABERTURA_CAMARA_ITEM"));
            std::vector<core::Variant> marcados;
            cxGrid1DBTableView1->forEachRow([&](int row) {
                if (cxGrid1DBTableView1->gridModel()->cellValue(row, colSel).toString() == QLatin1String("1"))
                    marcados.push_back(cxGrid1DBTableView1->gridModel()->cellValue(row, colId));
            });
            for (const core::Variant &id : marcados) {
                if (itens.locate(QStringLiteral("ID_HIST_ABERTURA_CAMARA_ITEM"), id)) {
                    const core::Variant registro = itens.fieldByName(QStringLiteral("ID_REGISTRO_ABATE")).value();
                    const QString banda = BandaAnomalia(itens.fieldByName(QStringLiteral("BANDA")).value());
                    // Loads the entries of this half, so the search below can find the id under
                    // which the same reason is stored for it. A half that does not have the reason
                    // is passed over.
                    ReabrirAnomalias(registro, banda);
                    if (Q_HistoricoAnomalia.locate(QStringLiteral("MOTIVO_DESCLASSIFICACAO"), core::Variant(motivo)))
                        exclui(Q_HistoricoAnomalia.fieldByName(QStringLiteral("ID_HISTORICO_ANOMALIA")).value(), registro, banda);
                }
                Gauge1->setValue(Gauge1->value() + 1);
            }
        } else {
            // Here the half is taken from the disqualification's own row rather than from the
            // item, so an entry stored as AB is removed as the shared one.
            exclui(Q_HistoricoAnomalia.fieldByName(QStringLiteral("ID_HISTORICO_ANOMALIA")).value(),
                   Q_HistoricoAnomalia.fieldByName(QStringLiteral("ID_REGISTRO_ABATE")).value(),
                   Q_HistoricoAnomalia.fieldByName(QStringLiteral("BANDA")).asString());
        }
        Gauge1->hide();
    } catch (const core::EAbort &) {
        Gauge1->hide();
        throw;
    } catch (const std::exception &e) {
        Gauge1->hide();
        ui::MessageDlg(QStringLiteral("Erro: ") + QString::fromUtf8(e.what()), ui::MsgDlgType::Warning, ui::mbOK);
    }
}
