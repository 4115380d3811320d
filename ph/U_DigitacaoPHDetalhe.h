#pragma once

#include "devices/Rotinas.h"
#include "framework/C_DetailGrid5.h"
#include "framework/NumEdit.h"
#include "ph/EvidenciaPesagem.h"
#include "ph/RegrasPesagem.h"
#include "platform/core/Variant.h"
#include "platform/db/Query.h"
#include "platform/ui/DBControls.h"
#include "platform/ui/DBGrid.h"

#include <QSet>
#include <QStringList>

#include <deque>
#include <functional>
#include <memory>
#include <optional>

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QRadioButton;
class QToolButton;
class QVBoxLayout;
class TMediaPlayer;
class TExecucaoEtiquetas;
class TBalanca;
class TPainelCamaraVisao;

namespace serial {
class ClientSocket;
class DataPacket;
class SerialPort;
}

// What the detail reads from the chamber-opening list. The list owns all of it and keeps it alive
// while the detail is shown.
struct TListaAberturaCamara
{
    // The openings; the header is bound to its current row, which the list has in edit.
    ui::DataSource *DS_MainTable = nullptr;
    // The production lines; its current row is the selected line: CODIGO_EMPRESA and
    // BLOQUEIA_QUARTEIO_PESAGEM_CONF are read.
    db::Query *Q_LinhaProducao = nullptr;
    // The shipped and deboned check: the detail sets :id_hist_abertura_camara_item and
    // :id_historico_abertura_camara, opens it and reads EXPEDIDO and CANCELADO.
    db::Query *Q_ValidaRegistroExpedidos = nullptr;
    // The company of the selected line (CODIGO_EMPRESA), for the station's device parameters.
    const core::Variant *empresaLinha = nullptr;
};

class TF_DigitacaoPHDetalhe;
// The detail being shown, for the reversal, write-off and label dialogs; set and cleared by the list.
extern TF_DigitacaoPHDetalhe *F_DigitacaoPHDetalhe;

// The working screen of the pH entry for one chamber opening: its header, one item per half carcass
// with the pH, the status the server gives it and the weighing, the barcode reader and the pH meter
// of the station, and the manual disqualifications of the current carcass.
//
// How the list opens it ("Preencher Planilha", after the opening's items were generated):
//
//     F_DigitacaoPHDetalhe = new TF_DigitacaoPHDetalhe(
//         this, {DS_MainTable, &Q_LinhaProducao, &Q_ValidaRegistroExpedidos, &empresaLinha});
//     try {
//         F_DigitacaoPHDetalhe->AlteraRegistro(MainTable);  // row in edit, shown modally
//     } catch (...) {
//         delete F_DigitacaoPHDetalhe; F_DigitacaoPHDetalhe = nullptr; throw;
//     }
//     delete F_DigitacaoPHDetalhe; F_DigitacaoPHDetalhe = nullptr;
//
// The detail takes ID_HISTORICO_ABERTURA_CAMARA from the current row of DS_MainTable's query when it
// is shown. The list reads nothing back: the header changes are in MainTable's row and cache (saved
// by the detail's Grava, or cancelled by AlteraRegistro afterwards), the items are written by the
// detail itself.
class TF_DigitacaoPHDetalhe : public TF_DetailGrid5
{
    Q_OBJECT
public:
    TF_DigitacaoPHDetalhe(QWidget *owner, const TListaAberturaCamara &lista);
    ~TF_DigitacaoPHDetalhe() override;
    void retranslate() override;

    TListaAberturaCamara Lista;

    // Header, bound to the list's DS_MainTable.
    QFrame *Panel1;
    QLabel *lblMensagem;
    QProgressBar *Gauge1;
    QLabel *DBTextDataAbate;
    QLabel *lblCamara;
    ui::DBEdit *DBEdit1;         // CODIGO_CAMARA
    QToolButton *SpeedButton1;   // chamber search
    QLabel *DBTextCamara;        // DESCRICAO_CAMARA
    ui::DBDateTimeEdit *cxDBDateEditFechamento;
    QToolButton *btnLimpaFechamento;
    QToolButton *btnAgoraFechamento;
    ui::DBEdit *DBEditSequenciaFechamento;
    ui::DBDateTimeEdit *cxDBDateEditAbertura;
    ui::DBEdit *DBEditSequenciaAbertura;
    ui::DBEdit *DBEdit2;         // CODIGO_ENTIDADE
    QToolButton *SpeedButton2;   // inspector search
    QLabel *DBTextInspetor;      // NOME_ENTIDADE
    QLabel *DBTextLinha;         // DESCRICAO_LINHA
    ui::DBDateTimeEdit *cxDBDateEditInicioColeta;
    QToolButton *btnLimpaInicioColeta;
    QToolButton *btnAgoraInicioColeta;
    ui::DBDateTimeEdit *cxDBDateEditFimColeta;
    QToolButton *btnLimpaFimColeta;
    QToolButton *btnAgoraFimColeta;
    ui::DBCheckBox *DBCheckMaturacao;

    // Devices.
    serial::SerialPort *ComPortLeitor;
    serial::DataPacket *DataPacketLeitor;
    QLabel *ComLed3;
    QLabel *lblLedLeitorEtiqueta;
    serial::SerialPort *ComPortLeitorPH;
    serial::DataPacket *DataPacketLeitorPH;
    QLabel *ComLedPH;
    QLabel *lblLedLeitorPH;
    TMediaPlayer *PlayerOK1;
    TMediaPlayer *PlayerOK2;
    QFrame *pnlCodigoBarra;
    QLabel *Label28;  // "Código Barras"
    QLineEdit *edtCodBar;

    // Items.
    db::Query Q_Historico_Abertura_Camara_Item;
    db::UpdateSql Upd_Historico_Abertura_Camara_Item;
    ui::DBGrid *cxGrid1DBTableView1;
    QToolButton *B_Edit;
    QLabel *Image1;  // B_Edit's glyph while the status cannot be edited
    QLabel *Image2;  // and while it can
    QPushButton *btnMarcarTodos;
    QPushButton *btnDesmarcarTodos;
    QPushButton *btnInverterTodos;
    // The live chamber view beside the items; hidden and idle unless MOSTRA_PAINEL_CAMARA is 1.
    TPainelCamaraVisao *pnlPainelCamara;
    db::Query Q_LimitesDestinos;

    // Weighing, reversal, write-off and second copies: shown only when weighing is on.
    QGroupBox *grbPesagem;
    ui::DBLookupComboBox *cmbLinha;  // rail line, list Q_Linha
    QLabel *txtOrdemProducao;        // the active rail production order
    TNumEdit *edtTara;  // three decimals in the workstation's format
    QFrame *pnlPesagem;
    QLabel *lblPesoBruto;
    QLabel *lblTara;
    QLabel *lblPesoLiquido;
    QLabel *txtPesoBruto;
    QLabel *txtTara;
    QLabel *txtPesoLiquido;
    QLabel *lblPesagemDesativada;
    QLabel *LedConfirma;
    QCheckBox *chkPesagemAuto;
    QPushButton *btnAbrirPesagem;
    QPushButton *btnEstorno;
    QPushButton *btnSegundaVia;
    QPushButton *btnConfirma;
    QPushButton *btnBalanca;
    QPushButton *btnBaixarCarcaca;
    serial::SerialPort *ComPortBalanca;
    serial::ClientSocket *ClientSocketBalanca;
    serial::DataPacket *ComDataPacketBalanca;
    db::Query Q_Linha;
    ui::DataSource *ds_Linha;
    db::Query Q_LinhaPadrao;
    db::Query Q_OPTendalAtiva;
    db::Query Q_Parametro_Balanca;
    ui::DataSource *ds_ParametroBalanca;
    // The confirm's block; the write-off runs it for each half too.
    db::Query Q_GravaPesagem;
    db::Query Q_GravaEvidenciaPesagem;
    db::Query Q_PesoAbate;
    db::Query Q_PermiteBaixaManual;
    db::Query Q_PermiteSegundaVia;
    db::Query Q_Campos;  // the fields of the classification label's layout
    db::Query Q_Sql;     // the classification label's query
    QString porta;       // the printer port chosen in the label dialog
    QString TempSQL;     // the select list of an old layout, built field by field; empty between prints
    // The label runs of the second copies, one line each under the header, and the run of the F3
    // under way.
    QFrame *pnlEtiquetas = nullptr;
    TExecucaoEtiquetas *execucaoEtiquetas = nullptr;
    // Closing while label runs go on asks whether to wait for them or cancel them; false: the screen
    // stays open.
    bool EsperaEtiquetasAoFechar();

    // Disqualifications of the current carcass.
    QGroupBox *grbDesclassificacao;
    db::Query Q_HistoricoAnomalia;
    db::UpdateSql updHistoricoAnomalia;
    db::Query Q_ExcluiAnomalia;
    ui::DBGrid *grdAnomalias;
    QRadioButton *RBCamara;
    QRadioButton *RbPH;
    QPushButton *btnAdicionaAnomalia;
    QPushButton *btnExcluiAnomalia;

    // Parameters and single-purpose queries.
    db::Query Q_ParametroGado;
    db::Query Q_ValidaCarcacaQuarteada;
    db::Query qryTaraGrupoEspecie;

    // Form state.
    db::Bookmark BookMark = 0;
    bool atualizandoPH = false;
    bool v_selecionando_registros = false;
    bool SelecionandoRegistro = false;
    double vFuncionamentoColetorPH = 0;
    double v_utiliza_peso_abate_quarteio = 0;
    QString v_gerar_estoque_abate;
    double v_mostra_painel_camara = 0;  // "MOSTRA_PAINEL_CAMARA"
    double PesoMinimoNovaPesagem = 20.0;
    TParametrizacaoPeriferico parametroPeriferico;
    QString nomeTerminal;
    std::unique_ptr<TBalanca> objBalanca;
    // Pesando, Nova_Pesagem, v_erro, estorno, leuEtiqueta and Peso_Gravar, with the confirm rules.
    TRegrasPesagem regrasPesagem;
    double id_tabela_pcp = 0;  // the active rail production order of the chosen line; 0 when none
    QString balanca;           // ID_PARAMETRO_BALANCA_ITEM of the scale in use
    QString UsuarioBaixaManual;  // the user who logged in for the manual write-off
    // GUARDA_EVIDENCIA_PESAGEM = 1: each confirm stores the scale frames of its last second.
    bool v_guarda_evidencia_pesagem = false;
    TLeiturasBalanca leiturasBalanca;
    // The clock that stamps the scale frames' arrival and the confirm.
    std::function<QDateTime()> RelogioBalanca = [] { return QDateTime::currentDateTime(); };

    // Form handlers.
    void FormShow() override;
    using TF_DetailGrid5::FormClose;
    void FormClose(TCloseAction &Action) override;
    void FormKeyPress(QChar &key) override;
    void B_GravaClick() override;

    // Items.
    void Q_Historico_Abertura_Camara_ItemBeforePost();
    void Q_Historico_Abertura_Camara_ItemAfterPost();
    bool cxGrid1DBTableView1CanFocusRecord(int row);
    void cxGrid1DBTableView1CustomDrawCell(int row, int column, QStyleOptionViewItem &option);
    // Whether a text typed into the pH cell is a number; tells what the cell takes when it is not.
    bool PHDigitadoAceito(const QString &texto);
    // Enter in the pH cell; true when the key was consumed.
    bool cxGrid1DBTableView1EditKeyDown(int key);
    void btnMarcarTodosClick();
    void btnDesmarcarTodosClick();
    void btnInverterTodosClick();
    // Shows the live chamber view on the items and the company's destination limits, or hides it.
    void MostrarPainelCamara(bool mostrar);
    void B_EditClick();
    // Before the "Conferir" tick changes: refused (aborted) once the carcass is quartered or its weighing checked.
    void Q_Historico_Abertura_Camara_ItemCONFERIR_PESAGEMValidate(db::Field &Sender);
    // The "Conferir" tick of the current item changes to `valor` ("1" or "0").
    void cxGgridConferirPesagem(const QString &valor);
    // The "..." tick of the current item changes to `valor`.
    void SelecionaRegistro(const QString &valor);
    void SpeedButton2Click();
    void DBEdit2Exit();
    void cxDBDateEditFimColetaExit();
    // Reopens the items and returns to the saved position when it is still there.
    void AtualizarItens();
    // Every item read again as the server holds it, pending changes dropped, on the same item.
    void RelerItensDoServidor();
    // Reopens the items on one item and its disqualifications.
    void AtualizarItensEm(const core::Variant &idItem);

    // Devices.
    void AbrirLeitorCodigoBarras();
    void AbrirLeitorPH();
    void PermitirDigitarPH(bool permitir);
    void DataPacketLeitorPacket(const QString &texto);
    // `motivo`: how the focus left the barcode edit.
    void edtCodBarExit(Qt::FocusReason motivo = Qt::OtherFocusReason);
    // Checks a barcode and locates its item; false after a failed read.
    bool LerCodigoBarras(const QString &codigo, int &idRegistroAbate, int &banda);
    void RegistrarPH(const QString &texto);
    void DataPacketLeitorPHPacket(const QString &texto);
    // Records the readings waiting in arrival order, unless one is being recorded already.
    void RegistrarLeiturasPH();
    void LimparLeitor();
    void LimparLeitorPH();
    void TocarSomOK();
    void TocarSomLeitura();
    void ComPortAfterOpen(QLabel *led);
    void ComPortAfterClose(QLabel *led);

    // Weighing (off unless GERAR_ESTOQUE_ABATE is "A").
    void HabilitarPesagem(bool ligar);
    void LimparPesagem();
    void PesarComPesoAbate(int banda, int idRegistroAbate);
    // Q_GravaPesagem for the current item with these weights (gross = tare + net).
    void ExecutarGravaPesagem(double tara, double pesoLiquido);
    // The evidence of the current item's weighing, inside the confirm's transaction.
    void GravarEvidenciaPesagem(double tara, double pesoLiquido, const QDateTime &momento,
                                const std::vector<TLeituraBalanca> &leituras);
    // Whether the chosen rail line has an active production order (loaded into id_tabela_pcp); warns when not.
    bool buscarOPTendalAtiva();
    void cmbLinhaClick();
    void ConfigurarBalanca();
    void ConfigurarLeituraPeso();
    void btnAbrirPesagemClick();
    void btnBalancaClick();
    void btnEstornoClick();
    void ProcessarLeituraBalanca(const QString &texto);
    void btnConfirmaClick();
    bool PermiteBaixaManual(const QString &usuario);
    void btnBaixarCarcacaClick();
    // Second copies of the carcass labels.
    void btnSegundaViaClick();
    bool PermiteSegundaVia(const QString &usuario);
    // The classification label of the current item: handed to the label engine (new layouts) or
    // composed here and written to `porta` (old layouts).
    void ImprimirEtiquetaClassificacao();
    // Adds the current field of Q_Campos to TempSQL.
    void MontarCampoEtiqueta();
    // The current item's label as ImprimirEtiquetaClassificacao reads it: the company's layout and its
    // query for the item, narrowed to the pieces and bands chosen.
    struct TDadosEtiquetaClassificacao
    {
        int copias = 1;
        double layout = 0;
        bool porPesagem = false;
        bool novoLayout = false;
        core::Variant dataAbate;
        QString sqlLayout;  // the layout's own text
        QString sql;        // narrowed to the pieces and bands
    };
    TDadosEtiquetaClassificacao DadosEtiquetaClassificacao();
    void LigaParametrosEtiqueta(const TDadosEtiquetaClassificacao &dados);
    // Every text line of an old layout's label for the current item, in the order the port gets them.
    void ComporLayoutAntigo(const TDadosEtiquetaClassificacao &dados, const std::function<void(const QString &linha)> &linha);
    // The preview of the current item's label (NORVA.CONFIG_NORVA.MOSTRA_PREVIA_ETIQUETA): true to print.
    bool PreviaEtiquetaClassificacao();

    // Disqualifications.
    QString BandaAnomalia(const core::Variant &banda) const;
    // The disqualifications of a half (nothing is read again when they are already shown).
    void AbrirAnomalias(const core::Variant &idRegistroAbate, const core::Variant &banda);
    void ReabrirAnomalias(const core::Variant &idRegistroAbate, const QString &textoBanda);
    bool VariosItensSelecionados();
    void IncluirAnomalias(const QStringList &motivos, const QString &banda, const core::Variant &idRegistroAbate);
    void btnAdicionaAnomaliaClick();
    void btnExcluiAnomaliaClick();
    void Q_HistoricoAnomaliaBeforePost();
    void Q_HistoricoAnomaliaAfterPost();
    void Q_HistoricoAnomaliaNewRecord();

protected:
    void keyPressEvent(QKeyEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // The constructor's parts, in the form's order; montaGrade returns the column beside the items,
    // which montaPesagem completes.
    void montaCabecalho(QVBoxLayout *principal);
    QVBoxLayout *montaGrade(QVBoxLayout *principal);
    void montaPerifericos();
    void montaPesagem(QVBoxLayout *lado);
    void montaAnomalias(QVBoxLayout *principal);
    db::Query &MainTableLista() const;
    // The shipped and deboned check of one item; false (after the warning) when it is refused.
    bool ValidaRegistroExpedido(const core::Variant &idItem);
    int colunaItem(const QString &campo) const;
    // Sets the tick of every row to novo(its tick), each change posted without being written.
    void marcaTodos(const std::function<int(int atual)> &novo);
    // The keys of the ticked items.
    QSet<QString> ItensMarcados() const;
    void RecarregarItens(bool conectado);
    // The collection times an item post stamps on the header; they are saved with the header.
    struct TCarimbosColeta
    {
        core::Variant inicio;  // DATA_INICIO_COLETA, Null when the post did not set it
        core::Variant fim;     // DATA_FIM_COLETA
    };
    TCarimbosColeta m_carimbosDoPost;   // of the item post being written
    core::Variant m_fimAntesDoPost;     // DATA_FIM_COLETA before that post stamped it
    // Of pH values written since the header was last saved by itself: a header read again from the
    // server gets them back where it holds none or older ones, to be saved with the next item post.
    TCarimbosColeta m_carimbosDevidos;
    void RestaurarCarimbosColeta();
    void DesfazerCarimbosColeta();
    std::shared_ptr<db::Database::ConnectionListener> m_aoMudarConexao;
    // The ticked items when the connection was lost, ticked again once the items are read again.
    std::optional<QSet<QString>> m_marcadosAntesDaRecarga;
    core::Variant m_itemSalvo;  // the item of BookMark, found again by its key after a reload
    // After a reading only the items written since the last load are read again (their version is not
    // older than the oldest transaction running when that load began, `m_versaoItens`).
    db::Query Q_VersaoItens;
    db::Query Q_ItensAlterados;
    core::Variant m_versaoItens;
    bool AtualizarItensAlterados(const core::Variant &desde, std::int64_t itensNoServidor);
    core::Variant m_anomaliasRegistro;
    QString m_anomaliasBanda;
    void clicaSeHabilitado(QPushButton *botao);
    void DesligaConfirmacao();  // no weight to confirm: the confirm and its light off
    bool pesagemAberta() const;
    // The current item's key, as the weighing remembers the half read.
    QString meiaAtual() const;
    bool m_confirmaPesoAbate = false;  // the confirm running weighs the slaughter weight, not the scale's
    void mostraPainel(const QString &bruto, const QString &tara, const QString &liquido, bool rotulos);
    std::deque<QString> m_leiturasPH;  // pH readings waiting for the one being recorded
    bool m_registrandoPH = false;
    bool m_digitaPH = true;  // PermitirDigitarPH: false while the station's meter alone writes the pH
};
