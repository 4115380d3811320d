/*
 * Reverses one weighing of the detail's current history, either the last one or one named by a
 * label code, typed or read. These routes meet in CarregarEtiqueta, which fills the panel, keeps
 * idRegistroAbate and banda, and turns OK on. SpeedButton2Click then has PodeEstornar judge the
 * row still open in Q_Etiqueta, runs the reversal with the kept ids and reads the detail's items
 * again. The state of OK therefore tells whether a label is loaded: LimparDetalhes turns it off,
 * and only a successful load turns it on.
 */
#include "U_DigitacaoPHDetalheEstorno.h"

#include "devices/Rotinas.h"
#include "framework/U_MensagemPadrao.h"
#include "labels/U_ImpressaoEtiquetasMensagem.h"
#include "ph/EvidenciaPesagem.h"
#include "ph/InstrucoesPH.h"
#include "ph/U_DigitacaoPHDetalhe.h"
#include "platform/core/Format.h"
#include "platform/core/ScopeGuards.h"
#include "platform/serial/DataPacket.h"
#include "platform/serial/SerialPort.h"
#include "platform/ui/DBControls.h"
#include "platform/ui/Dialogs.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFocusEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QHeaderView>
#include <QScopedValueRollback>
#include <QTableWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// The colour of the label box: white, the button face (read-only) or the window colour (typing).
void CorEtiqueta(QLineEdit *edit, const QColor &cor)
{
    // palette() is copied, so the colour takes effect only with setPalette; the other roles keep
    // their colours.
    QPalette cores = edit->palette();
    cores.setColor(QPalette::Base, cor);
    edit->setPalette(cores);
}

QColor CorFaceBotao()
{
    return QApplication::palette().color(QPalette::Button);
}

QColor CorJanela()
{
    // Taken from the application because the box's own palette may carry a colour that CorEtiqueta
    // gave it earlier.
    return QApplication::palette().color(QPalette::Base);
}

// Selects a radio button and runs its handling also when it was selected already.
template<typename Tela>
void Seleciona(QRadioButton *botao, Tela *tela, void (Tela::*tratamento)())
{
    // A button already checked sends no toggled signal, so its handling is called directly;
    // otherwise the change runs it. Either way it runs once.
    if (botao->isChecked())
        (tela->*tratamento)();
    else
        botao->setChecked(true);  // its handling runs on the change
}

} // namespace

// The detail is kept by reference and read throughout, so it must outlive this dialog.
TF_DigitacaoPHDetalheEstorno::TF_DigitacaoPHDetalheEstorno(TF_DigitacaoPHDetalhe &detalhe, QWidget *parent)
    : TFilter5(parent)
    , detalhe(detalhe)
{
    setObjectName(QStringLiteral("F_DigitacaoPHDetalheEstorno"));
    btnConfigurar = addToolButton(QStringLiteral("btnConfigurar"), QString());

    auto *principal = new QVBoxLayout(clientArea());
    principal->setContentsMargins(8, 8, 8, 8);

    grbFormaEntrada = new QGroupBox(clientArea());
    grbFormaEntrada->setObjectName(QStringLiteral("grbFormaEntrada"));
    // The focused choice of entry is shown in red.
    grbFormaEntrada->setStyleSheet(QStringLiteral("QRadioButton { color: black; } QRadioButton:focus { color: red; }"));
    auto *forma = new QHBoxLayout(grbFormaEntrada);
    rdbEntradaLeitor = new QRadioButton(grbFormaEntrada);
    rdbEntradaLeitor->setObjectName(QStringLiteral("rdbEntradaLeitor"));
    rdbEntradaManual = new QRadioButton(grbFormaEntrada);
    rdbEntradaManual->setObjectName(QStringLiteral("rdbEntradaManual"));
    forma->addWidget(rdbEntradaLeitor);
    forma->addWidget(rdbEntradaManual);
    forma->addStretch();
    principal->addWidget(grbFormaEntrada);

    pnlEtiqueta = new QFrame(clientArea());
    pnlEtiqueta->setObjectName(QStringLiteral("pnlEtiqueta"));
    pnlEtiqueta->setFrameShape(QFrame::StyledPanel);
    auto *etiqueta = new QGridLayout(pnlEtiqueta);
    // Radio buttons exclude one another among the children of one parent. This pair sits in its
    // own panel, so choosing here leaves the form of entry above untouched.
    rdbUltimaPesagem = new QRadioButton(pnlEtiqueta);
    rdbUltimaPesagem->setObjectName(QStringLiteral("rdbUltimaPesagem"));
    rdbEtiqueta = new QRadioButton(pnlEtiqueta);
    rdbEtiqueta->setObjectName(QStringLiteral("rdbEtiqueta"));
    edtEtiqueta = new QLineEdit(pnlEtiqueta);
    edtEtiqueta->setObjectName(QStringLiteral("edtEtiqueta"));
    edtEtiqueta->setMinimumWidth(220);
    btnPesquisar = new QToolButton(pnlEtiqueta);
    btnPesquisar->setObjectName(QStringLiteral("btnPesquisar"));
    etiqueta->addWidget(rdbUltimaPesagem, 0, 0, 1, 3);
    etiqueta->addWidget(rdbEtiqueta, 1, 0);
    etiqueta->addWidget(edtEtiqueta, 1, 1);
    etiqueta->addWidget(btnPesquisar, 1, 2);
    principal->addWidget(pnlEtiqueta);

    grbDetalhes = new QGroupBox(clientArea());
    grbDetalhes->setObjectName(QStringLiteral("grbDetalhes"));
    auto *detalhes = new QGridLayout(grbDetalhes);
    int linha = 0;
    // Adds a caption and its value on the same grid row. linha is captured by reference and moves
    // on only once the value is placed, so the order of the calls below is the order on the
    // screen.
    auto valor = [&](const char *nome, const QString &rotulo) {
        detalhes->addWidget(new QLabel(rotulo, grbDetalhes), linha, 0);
        auto *texto = new QLabel(grbDetalhes);
        texto->setObjectName(QString::fromLatin1(nome));
        texto->setStyleSheet(QStringLiteral("font-weight:bold;"));
        detalhes->addWidget(texto, linha++, 1);
        return texto;
    };
    txtProduto = valor("txtProduto", QStringLiteral("Produto"));
    txtLote = valor("txtLote", QStringLiteral("Lote"));
    txtDataProducao = valor("txtDataProducao", QStringLiteral("Data de Produção"));
    txtQuantidade = valor("txtQuantidade", QStringLiteral("Quantidade"));
    txtNumeroSerie = valor("txtNumeroSerie", QStringLiteral("Número de Série"));
    txtPesoBruto = valor("txtPesoBruto", QStringLiteral("Peso Bruto"));
    txtTara = valor("txtTara", QStringLiteral("Tara"));
    txtPesoLiquido = valor("txtPesoLiquido", QStringLiteral("Peso Líquido"));
    txtUsuario = valor("txtUsuario", QStringLiteral("Usuário"));
    detalhes->setColumnStretch(1, 1);
    principal->addWidget(grbDetalhes);

    grbEvidencia = new QGroupBox(clientArea());
    grbEvidencia->setObjectName(QStringLiteral("grbEvidencia"));
    auto *evidencia = new QVBoxLayout(grbEvidencia);
    txtEvidencia = new QLabel(grbEvidencia);
    txtEvidencia->setObjectName(QStringLiteral("txtEvidencia"));
    // The four columns must agree with the headings set in retranslate and with the cells built in
    // MostrarEvidenciaPesagem.
    grdEvidencia = new QTableWidget(0, 4, grbEvidencia);
    grdEvidencia->setObjectName(QStringLiteral("grdEvidencia"));
    grdEvidencia->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grdEvidencia->setSelectionBehavior(QAbstractItemView::SelectRows);
    grdEvidencia->verticalHeader()->hide();
    grdEvidencia->horizontalHeader()->setStretchLastSection(true);
    grdEvidencia->setMinimumHeight(140);
    evidencia->addWidget(txtEvidencia);
    evidencia->addWidget(grdEvidencia);
    principal->addWidget(grbEvidencia);
    // Settled once, when the dialog is made; CarregarEtiqueta tests the same flag before it looks
    // for evidence.
    grbEvidencia->setVisible(detalhe.v_guarda_evidencia_pesagem);

    ComPortLeitor = new serial::SerialPort(this);
    ComPortLeitor->setObjectName(QStringLiteral("ComPortLeitor"));
    ComDataPacketLeitor = new serial::DataPacket(this);
    ComDataPacketLeitor->setObjectName(QStringLiteral("ComDataPacketLeitor"));
    // The station's reader is framed as on the detail: its packets end at CR LF whatever the station
    // says, so that a code split over two reads is still one code.
    ui::on(ComPortLeitor, &serial::SerialPort::opened, this, [this] {
        ComDataPacketLeitor->setStopString(QByteArrayLiteral("\r\n"));
        // What came in before is dropped, so that it is not joined to the first code.
        ComPortLeitor->clearBuffers();
    });
    ui::on(ComDataPacketLeitor, &serial::DataPacket::textPacket, this,
           [this](const QString &texto) { ComDataPacketLeitorPacket(texto); });

    F_ImpressaoEtiquetasMensagem = new TF_ImpressaoEtiquetasMensagem(this);

    // These three statements stay the same and take their values as parameters. Q_UltimaPesagem
    // gets its text at each use instead, since it is built from the id.
    Q_Etiqueta.setSql(InstrucoesPH::EtiquetaEstorno());
    Q_EstornaPesagem.setSql(InstrucoesPH::EstornaPesagem());
    Q_EvidenciaPesagem.setSql(InstrucoesPH::EvidenciaPesagemEstorno());

    // A radio button's handling runs when it becomes selected, by a click, a key or the code.
    const auto aoSelecionar = [this](QRadioButton *botao, void (TF_DigitacaoPHDetalheEstorno::*tratamento)()) {
        // toggled is sent also by the button that loses the choice; that one is ignored, so a
        // switch runs one handling and not two.
        ui::on(botao, &QRadioButton::toggled, this, [this, tratamento](bool marcado) {
            if (marcado)
                (this->*tratamento)();
        });
    };
    // No button is checked while the dialog is built: FormShow makes the first choice, and with it
    // the first load.
    aoSelecionar(rdbEntradaLeitor, &TF_DigitacaoPHDetalheEstorno::rdbEntradaLeitorClick);
    aoSelecionar(rdbEntradaManual, &TF_DigitacaoPHDetalheEstorno::rdbEntradaManualClick);
    aoSelecionar(rdbUltimaPesagem, &TF_DigitacaoPHDetalheEstorno::rdbUltimaPesagemClick);
    aoSelecionar(rdbEtiqueta, &TF_DigitacaoPHDetalheEstorno::rdbEtiquetaClick);
    ui::on(btnPesquisar, &QToolButton::clicked, this, [this](bool) { btnPesquisarClick(); });
    ui::on(btnConfigurar, &QToolButton::clicked, this, [this](bool) { btnConfigurarClick(); });

    // The form sees these keys before its controls.
    addShortcut(QStringLiteral("UltimaPesagem1"), QKeySequence(Qt::Key_F2), [this] { rdbUltimaPesagem->setChecked(true); });
    // A button already chosen sends no signal here, so a second F3 does not wipe a code being
    // typed.
    addShortcut(QStringLiteral("Etiqueta1"), QKeySequence(Qt::Key_F3), [this] { rdbEtiqueta->setChecked(true); });
    addShortcut(QStringLiteral("Cancela1"), QKeySequence(Qt::Key_F4), [this] { SpeedButton1->click(); });
    addShortcut(QStringLiteral("Ok1"), QKeySequence(Qt::Key_F5), [this] {
        if (SpeedButton2->isEnabled())
            SpeedButton2->click();
    });
    addShortcut(QStringLiteral("Configurar1"), QKeySequence(Qt::Key_F8), [this] { btnConfigurar->click(); });

    ui::setTabOrder({rdbEntradaLeitor, rdbEntradaManual, rdbUltimaPesagem, rdbEtiqueta, edtEtiqueta, btnPesquisar});
    TF_DigitacaoPHDetalheEstorno::retranslate();
    // The dialog starts with OK off; the controls touched here must all exist by now.
    LimparDetalhes();
}

TF_DigitacaoPHDetalheEstorno::~TF_DigitacaoPHDetalheEstorno() = default;

void TF_DigitacaoPHDetalheEstorno::retranslate()
{
    TFilter5::retranslate();
    setWindowTitle(QStringLiteral("Estorno Pesagem"));
    SpeedButton2->setText(QStringLiteral("<F5> &OK"));
    SpeedButton1->setText(QStringLiteral("<F4> &Cancel"));
    btnConfigurar->setText(QStringLiteral("<F8> Con&figurar"));
    grbFormaEntrada->setTitle(QStringLiteral("Forma de Entrada"));
    rdbEntradaLeitor->setText(QStringLiteral("Leitor"));
    rdbEntradaManual->setText(QStringLiteral("Manual"));
    rdbUltimaPesagem->setText(QStringLiteral("<F2> Última Pesagem"));
    rdbEtiqueta->setText(QStringLiteral("<F3> Etiqueta"));
    btnPesquisar->setText(QStringLiteral("..."));
    grbDetalhes->setTitle(QStringLiteral("Detalhes da Etiqueta"));
    grbEvidencia->setTitle(QStringLiteral("Evidência da Pesagem"));
    grdEvidencia->setHorizontalHeaderLabels({QStringLiteral("Chegada"), QStringLiteral("Leitura"), QStringLiteral("Peso"),
                                             QStringLiteral("Estável")});
}

double TF_DigitacaoPHDetalheEstorno::idHistoricoAberturaCamara() const
{
    // Read at each call and not kept, so the label, its evidence and the reread of the items
    // follow the row the main list stands on.
    return detalhe.Lista.DS_MainTable->dataSet()->fieldByName(QStringLiteral("ID_HISTORICO_ABERTURA_CAMARA")).asFloat();
}

// Sets the form of entry from the station's reader type. With "L" the reader choice is disabled
// and manual entry is taken; with another type the dialog starts in reader mode. The serial port
// is opened for "S" alone.
void TF_DigitacaoPHDetalheEstorno::FormShow()
{
    const TParametrizacaoPeriferico &parametros = detalhe.parametroPeriferico;
    if (parametros.TipoLeitor != QLatin1String("L")) {
        rdbEntradaLeitor->setEnabled(true);
        rdbEntradaLeitor->setFocus();
        // Through Seleciona, because a dialog shown again may have this button checked already,
        // and the last weighing must still be loaded anew.
        Seleciona(rdbEntradaLeitor, this, &TF_DigitacaoPHDetalheEstorno::rdbEntradaLeitorClick);
    } else {
        rdbEntradaLeitor->setEnabled(false);
        rdbEntradaManual->setFocus();
        Seleciona(rdbEntradaManual, this, &TF_DigitacaoPHDetalheEstorno::rdbEntradaManualClick);
    }
    if (parametros.TipoLeitor == QLatin1String("S"))
        AbrirPortaLeitor(ComPortLeitor, ComDataPacketLeitor, parametros);
    CodBarra.clear();
}

void TF_DigitacaoPHDetalheEstorno::FormClose()
{
    // The same test as in FormShow, so the port is closed just where it was meant to be opened.
    if (detalhe.parametroPeriferico.TipoLeitor == QLatin1String("S"))
        FecharPorta(ComPortLeitor);
}

void TF_DigitacaoPHDetalheEstorno::done(int result)
{
    // A modal showing ends here without a close event.
    ui::guard(this, [this] { FormClose(); });
    TFilter5::done(result);
}

void TF_DigitacaoPHDetalheEstorno::closeEvent(QCloseEvent *event)
{
    // A shown dialog that is closed ends through done(), which runs FormClose once.
    if (isVisible()) {
        QDialog::closeEvent(event);
        return;
    }
    TFilter5::closeEvent(event);
}

// Gives the label box its exit handling. The event goes on to the base in each case, so the box
// does lose the focus. While m_lendoCodigo is set, a packet is already loading its label, and
// leaving the box must not load it a second time.
bool TF_DigitacaoPHDetalheEstorno::eventFilter(QObject *watched, QEvent *event)
{
    // The form filters the application's events (key preview), the label box's among them.
    if (watched == edtEtiqueta && event->type() == QEvent::FocusOut && !m_lendoCodigo) {
        // Leaving the box is the user going to another control; a closing dialog or another window
        // taking the focus loads nothing.
        switch (static_cast<QFocusEvent *>(event)->reason()) {
        case Qt::TabFocusReason:
        case Qt::BacktabFocusReason:
        case Qt::MouseFocusReason:
        case Qt::ShortcutFocusReason:
            ui::guard(edtEtiqueta, [this] { edtEtiquetaExit(); });
            break;
        default:
            break;
        }
    }
    return TFilter5::eventFilter(watched, event);
}

// Empties the panel and turns OK off. idRegistroAbate and banda keep their values: it is the
// disabled OK that keeps them from being used.
void TF_DigitacaoPHDetalheEstorno::LimparDetalhes()
{
    for (QLabel *texto : {txtProduto, txtLote, txtDataProducao, txtQuantidade, txtNumeroSerie, txtUsuario})
        texto->clear();
    for (QLabel *peso : {txtPesoBruto, txtTara, txtPesoLiquido})
        peso->setText(QStringLiteral("0.0"));
    txtEvidencia->clear();
    grdEvidencia->setRowCount(0);
    // OK reverses the label shown: with none shown, a label loaded before is not reversed unseen.
    SpeedButton2->setEnabled(false);
}

void TF_DigitacaoPHDetalheEstorno::rdbEntradaLeitorClick()
{
    edtEtiqueta->clear();
    edtEtiqueta->setReadOnly(true);
    CorEtiqueta(edtEtiqueta, Qt::white);
    // Has to come before the last weighing is loaded at the end, or it would wipe the label just
    // shown and leave OK off.
    LimparDetalhes();
    SpeedButton2->setEnabled(false);
    // In reader mode the code read makes the choice, so the user is not offered these two buttons.
    rdbUltimaPesagem->setEnabled(false);
    rdbEtiqueta->setEnabled(false);
    // The last weighing is proposed without selecting its button.
    rdbUltimaPesagemClick();
}

void TF_DigitacaoPHDetalheEstorno::rdbEntradaManualClick()
{
    edtEtiqueta->setReadOnly(false);
    LimparDetalhes();
    SpeedButton2->setEnabled(false);
    rdbUltimaPesagem->setEnabled(true);
    rdbEtiqueta->setEnabled(true);
    // Comes last, since the load may turn OK on again. Seleciona covers a return from reader mode
    // with this button still checked, when setChecked alone would load nothing.
    Seleciona(rdbUltimaPesagem, this, &TF_DigitacaoPHDetalheEstorno::rdbUltimaPesagemClick);
}

void TF_DigitacaoPHDetalheEstorno::rdbUltimaPesagemClick()
{
    edtEtiqueta->setReadOnly(true);
    CorEtiqueta(edtEtiqueta, CorFaceBotao());
    btnPesquisar->setEnabled(false);
    // Zeroed before the search, so that no earlier label's ids are left when the history has no
    // weighing.
    idRegistroAbate = 0;
    banda = 0;
    Q_UltimaPesagem.close();
    // UltimaPesagem takes the id as an argument, so the statement is made anew for the main list's
    // current row.
    Q_UltimaPesagem.setSql(InstrucoesPH::UltimaPesagem(
        detalhe.Lista.DS_MainTable->dataSet()->fieldByName(QStringLiteral("ID_HISTORICO_ABERTURA_CAMARA")).asString()));
    Q_UltimaPesagem.open();
    if (!Q_UltimaPesagem.isEmpty())
        CarregarEtiqueta(Q_UltimaPesagem.fieldByName(QStringLiteral("BANDA")).asFloat(),
                         Q_UltimaPesagem.fieldByName(QStringLiteral("ID_REGISTRO_ABATE")).asFloat());
    else
        LimparDetalhes();  // a label typed before is no longer what OK would reverse
}

void TF_DigitacaoPHDetalheEstorno::rdbEtiquetaClick()
{
    edtEtiqueta->clear();
    // The box has just been emptied, so in manual mode this loads nothing and only clears the
    // panel and turns OK off. In reader mode it does nothing.
    edtEtiquetaExit();
    // Reader mode gets here although the button is disabled, because setChecked works on a
    // disabled button: F3 and a code from the reader both use it. The box then stays closed to
    // typing.
    if (rdbEntradaLeitor->isChecked()) {
        edtEtiqueta->setReadOnly(true);
        CorEtiqueta(edtEtiqueta, CorFaceBotao());
        btnPesquisar->setEnabled(false);
    } else {
        edtEtiqueta->setReadOnly(false);
        CorEtiqueta(edtEtiqueta, CorJanela());
        btnPesquisar->setEnabled(true);
    }
    edtEtiqueta->setFocus();
}

void TF_DigitacaoPHDetalheEstorno::edtEtiquetaExit()
{
    // In reader mode the box only shows the code, and ComDataPacketLeitorPacket loads it itself.
    if (rdbEntradaManual->isChecked())
        CarregarEtiquetaInformada();
}

void TF_DigitacaoPHDetalheEstorno::btnPesquisarClick()
{
    // Takes the same path as leaving the box, so a code is loaded alike by the button and by
    // moving on.
    edtEtiquetaExit();
}

void TF_DigitacaoPHDetalheEstorno::CarregarEtiquetaInformada()
{
    // Cleared before the code is looked at, so that an empty box or a failed conversion leaves no
    // earlier label for OK to reverse.
    LimparDetalhes();
    const QString codigo = edtEtiqueta->text().trimmed();
    if (codigo.isEmpty())
        return;
    // The first character is skipped, the next 13 are the record and the one after them is banda;
    // anything further is not read. For example, 100000000123452 gives record 12345 and banda 2.
    const double registro = core::StrToFloat(codigo.mid(1, 13));
    const double bandaCodigo = core::StrToFloat(codigo.mid(14, 1));
    CarregarEtiqueta(bandaCodigo, registro);
}

void TF_DigitacaoPHDetalheEstorno::ComDataPacketLeitorPacket(const QString &texto)
{
    CodBarra = texto.trimmed();
    if (CodBarra.isEmpty())
        return;
    // Set only once the packet is known to hold a code, so an empty one returns without touching
    // the reader. The guard below resets it on each way out from here, errors included.
    ComDataPacketLeitor->setDiscardNull(true);
    const auto liberaLeitor = core::finally([this] {
        // What the port gathered while this code was handled is dropped, so that a second read
        // made meanwhile is not taken for the next label.
        ComPortLeitor->clearBuffers();
        ComDataPacketLeitor->setDiscardNull(false);
    });
    // The code is handled here once; moving on from the box does not load it again.
    const QScopedValueRollback lendo(m_lendoCodigo, true);
    if (rdbEntradaLeitor->isChecked()) {
        // In reader mode a code read selects that label, which the confirmation then names.
        rdbEtiqueta->setChecked(true);
        // Checking rdbEtiqueta may run rdbEtiquetaClick, which empties the box, so the code is put
        // in after it. The load is then called directly, because edtEtiquetaExit does nothing in
        // reader mode.
        edtEtiqueta->setText(CodBarra);
        CarregarEtiquetaInformada();
    } else {
        edtEtiqueta->setText(CodBarra);
        edtEtiquetaExit();
    }
    SelectNext();
}

// Looks the label up within the detail's current history and leaves Q_Etiqueta open on it, since
// PodeEstornar reads its further fields later. The arguments hide the members of the same names,
// hence this-> below.
void TF_DigitacaoPHDetalheEstorno::CarregarEtiqueta(double banda, double idRegistroAbate)
{
    Q_Etiqueta.close();
    Q_Etiqueta.paramByName(QStringLiteral("id_registro_abate")).setAsFloat(idRegistroAbate);
    Q_Etiqueta.paramByName(QStringLiteral("banda")).setAsFloat(banda);
    Q_Etiqueta.paramByName(QStringLiteral("id_historico_abertura_camara")).setAsFloat(idHistoricoAberturaCamara());
    Q_Etiqueta.open();
    if (Q_Etiqueta.isEmpty()) {
        F_ImpressaoEtiquetasMensagem->Panel1->setText(QStringLiteral("Número de Etiqueta inexistente!"));
        // The message form is one object used again at each miss, so its buttons are set each
        // time. Only one is left, as there is nothing to choose.
        F_ImpressaoEtiquetasMensagem->SpeedButton1->setVisible(true);
        F_ImpressaoEtiquetasMensagem->SpeedButton2->setVisible(false);
        F_ImpressaoEtiquetasMensagem->SpeedButton3->setVisible(false);
        F_ImpressaoEtiquetasMensagem->ShowModal();
        // Needed here because the last weighing is looked up without clearing the panel first, and
        // OK may still be on from an earlier label.
        SpeedButton2->setEnabled(false);
        return;
    }
    auto campo = [this](const char *nome) { return Q_Etiqueta.fieldByName(QString::fromLatin1(nome)).asString(); };
    txtProduto->setText(campo("CODIGO_PRODUTO") + QStringLiteral(" - ") + campo("DESCRICAO"));
    txtLote->setText(campo("NUMERO_LOTE"));
    txtDataProducao->setText(campo("DATA_PRODUCAO"));
    txtQuantidade->setText(campo("QUANTIDADE"));
    txtNumeroSerie->setText(campo("NUMERO_CAIXA"));
    txtPesoBruto->setText(campo("PESO_BRUTO"));
    txtTara->setText(campo("TARA_TOTAL"));
    txtPesoLiquido->setText(campo("PESO_LIQUIDO"));
    txtUsuario->setText(campo("USUARIO_CRIACAO"));
    SpeedButton2->setEnabled(true);
    // The ids are taken from the row found, and before the evidence is shown, because
    // MostrarEvidenciaPesagem searches by these members.
    this->idRegistroAbate = Q_Etiqueta.fieldByName(QStringLiteral("ID_REGISTRO_ABATE")).asFloat();
    this->banda = Q_Etiqueta.fieldByName(QStringLiteral("BANDA")).asFloat();
    if (detalhe.v_guarda_evidencia_pesagem)
        MostrarEvidenciaPesagem();
}

void TF_DigitacaoPHDetalheEstorno::MostrarEvidenciaPesagem()
{
    // Emptied before the search, so that a weighing without evidence does not appear with the
    // readings of the label shown before.
    txtEvidencia->clear();
    grdEvidencia->setRowCount(0);
    Q_EvidenciaPesagem.close();
    Q_EvidenciaPesagem.paramByName(QStringLiteral("id_registro_abate")).setAsFloat(idRegistroAbate);
    Q_EvidenciaPesagem.paramByName(QStringLiteral("banda")).setAsFloat(banda);
    Q_EvidenciaPesagem.paramByName(QStringLiteral("id_historico_abertura_camara")).setAsFloat(idHistoricoAberturaCamara());
    Q_EvidenciaPesagem.open();
    if (Q_EvidenciaPesagem.isEmpty()) {
        txtEvidencia->setText(QStringLiteral("Pesagem sem evidência da balança."));
        return;
    }
    auto campo = [this](const char *nome) { return Q_EvidenciaPesagem.fieldByName(QString::fromLatin1(nome)); };
    // One arg() call fills the four places together; in a chain of calls, a percent sign and digit
    // inside a station or user name would be taken for a place to fill. The minutes are nn in this
    // format but mm in Qt's toString below.
    txtEvidencia->setText(QStringLiteral("Balança %1 - Terminal %2 - Usuário %3 - %4")
                              .arg(campo("ID_PARAMETRO_BALANCA_ITEM").asString(), campo("NOME_TERMINAL").asString(),
                                   campo("USUARIO_PESAGEM").asString(),
                                   core::FormatDateTime(QStringLiteral("dd/mm/yyyy hh:nn:ss"), campo("DATA_PESAGEM").asDateTime())));
    const std::vector<TLeituraBalanca> leituras = LeiturasBalancaDoTexto(campo("LEITURAS_BALANCA").asString());
    // The rows must exist before setItem can fill them.
    grdEvidencia->setRowCount(static_cast<int>(leituras.size()));
    int linha = 0;
    for (const TLeituraBalanca &l : leituras) {
        // A reading that was not processed has no weight to show, so its last two cells get a
        // dash; a zero or a "Não" would look like a result of the scale.
        const QString celulas[] = {
            l.Chegada.toString(QStringLiteral("dd/MM/yyyy HH:mm:ss.zzz")),
            TextoLeituraVisivel(l.Texto),
            l.StringProcessada ? core::FormatFloat(QStringLiteral("###0.000"), l.Peso) : QStringLiteral("-"),
            l.StringProcessada ? (l.PesoEstavel ? QStringLiteral("Sim") : QStringLiteral("Não")) : QStringLiteral("-"),
        };
        // The table takes ownership of the items given to it and deletes them when its rows are
        // dropped.
        for (int coluna = 0; coluna < 4; ++coluna)
            grdEvidencia->setItem(linha, coluna, new QTableWidgetItem(celulas[coluna]));
        ++linha;
    }
    grdEvidencia->resizeColumnsToContents();
}

// Judges the row that CarregarEtiqueta left open, so a label must be loaded. The tests form one
// chain and the first that applies gives the only message: a label of origin "E" that is also
// cancelled is sent to Expedição and not reported as cancelled.
bool TF_DigitacaoPHDetalheEstorno::PodeEstornar()
{
    const QString origem = Q_Etiqueta.fieldByName(QStringLiteral("ORIGEM")).asString();
    QString recusa;
    if (origem == QLatin1String("E"))
        recusa = QStringLiteral("Etiqueta gerada pela Expedição. Efetue o estorno pela Expedição!!");
    else if (origem == QLatin1String("R"))
        recusa = QStringLiteral("Etiqueta gerada pela Recepção Produto. Efetue o estorno pela Recepção!!");
    else if (origem == QLatin1String("G"))
        recusa = QStringLiteral("Etiqueta gerada na Gancheira. Efetue o estorno na Tela de Pesagem Gancheira!");
    else if (Q_Etiqueta.fieldByName(QStringLiteral("ETQ_LIDA_DESOSSA")).asFloat() > 0)
        recusa = QStringLiteral("Não é possível fazer o estorno, pois a etiqueta já foi lida na Desossa!");
    else if (Q_Etiqueta.fieldByName(QStringLiteral("CANCELADO")).asFloat() == 1)
        recusa = QStringLiteral("Esta etiqueta está cancelada no sistema!");
    else {
        const db::Field &opEtiqueta = Q_Etiqueta.fieldByName(QStringLiteral("ID_TABELA_PCP"));
        // The orders are compared only when both are known, 0 standing for none. A label of order
        // 120 is refused when the detail works on 121, but passes when the detail has 120 or 0.
        if (opEtiqueta.asFloat() != 0 && detalhe.id_tabela_pcp != 0 && opEtiqueta.asFloat() != detalhe.id_tabela_pcp)
            recusa = QStringLiteral("Não é possível estornar! Etiqueta não foi produzida na OP ") + core::FloatToStr(detalhe.id_tabela_pcp)
                     + QStringLiteral(", pertence a OP ") + opEtiqueta.asString() + QStringLiteral(" do dia ")
                     + Q_Etiqueta.fieldByName(QStringLiteral("DATA_PRODUCAO")).asString();
    }
    if (!recusa.isEmpty()) {
        MensagemPadrao(recusa, 27, true);
        return false;
    }
    // Tells the user itself when the rail line has no active order.
    return detalhe.buscarOPTendalAtiva();
}

void TF_DigitacaoPHDetalheEstorno::SpeedButton2Click()
{
    // A code typed and not left yet is the label meant: it is loaded first, as leaving the box would.
    if (rdbEntradaManual->isChecked() && edtEtiqueta->hasFocus()) {
        edtEtiquetaExit();
        // The load leaves OK off when the box is empty or the label is not found. The closing
        // guard is not made yet, so the dialog stays open for another try.
        if (!SpeedButton2->isEnabled())
            return;
    }
    // Whatever happens below, the dialog ends with OK; an error goes on to the error dialog after.
    const auto fecha = core::finally([this] { setModalResult(ui::mrOk); });
    const QString qual = rdbUltimaPesagem->isChecked() ? QStringLiteral("Última Pesagem") : QStringLiteral("Etiqueta Informada");
    // Answering No closes the dialog too, and so does a refusal by PodeEstornar, so mrOk does not
    // tell the caller that a weighing was reversed.
    if (ui::MessageDlg(QStringLiteral("Confirma o estorno da ") + qual + u'?', ui::MsgDlgType::Confirmation, ui::mbYes | ui::mbNo)
        != ui::mrYes)
        return;
    if (!PodeEstornar())
        return;

    // These ids come from the row PodeEstornar has just judged, so the label checked and the one
    // reversed are the same.
    Q_EstornaPesagem.paramByName(QStringLiteral("id_registro_abate")).setAsFloat(idRegistroAbate);
    Q_EstornaPesagem.paramByName(QStringLiteral("banda")).setAsFloat(banda);
    Q_EstornaPesagem.execSql();

    // Reached only when the reversal raised no error. The query is closed and opened again so that
    // the detail shows the items as the server now holds them.
    db::Query &itens = detalhe.Q_Historico_Abertura_Camara_Item;
    itens.close();
    itens.paramByName(QStringLiteral("id_historico_abertura_camara")).setAsFloat(idHistoricoAberturaCamara());
    itens.open();
    // The fresh items are put in edit, the state in which the write-off dialog's Cancel also
    // leaves them.
    itens.edit();
    MensagemPadrao(QStringLiteral("Estorno de Etiqueta realizado com sucesso!"), 27, true);
}

void TF_DigitacaoPHDetalheEstorno::btnConfigurarClick()
{
}
