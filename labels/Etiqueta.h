#pragma once

#include "platform/core/DateTime.h"
#include "platform/core/Variant.h"

#include <QString>

#include <memory>
#include <vector>

class QProgressBar;
class QStatusBar;
class QWidget;
class QTimer;

namespace db {
class Query;
}

// One slaughter lot's share of the pieces in a box.
struct TLoteAbate
{
    core::Variant idLoteAbate;
    core::Variant quantidadePeca;
};

// The slaughter-lot shares of a box, in the order the caller listed them. The label thread consumes
// the list (the caller gives it up when it starts a run).
using TListaLoteAbate = std::vector<TLoteAbate>;

// A label request: what a screen asks the label generation thread to do for each of `qtdEtiquetas`
// labels. The thread works on its own copy; the objects the request points to (progress gauge, status
// bar, queries, panel) stay the caller's and must outlive the run. A request value-initialised
// (`TEtiqueta etiqueta{};`) has every flag off, every number 0, every text empty, every Variant
// unassigned and every reference null.
struct TEtiqueta
{
    QProgressBar *BarraProgressao = nullptr;  // progress gauge; null: no progress shown
    QStatusBar *BarraStatus = nullptr;        // status bar; null: no status text
    db::Query *Q_Rastreabilidade = nullptr;   // reopened after each label
    db::Query *Q_Resumo = nullptr;            // reopened after each label
    db::Query *Q_BuscaPallet = nullptr;       // reopened after each label
    db::Query *Q_SaldoProducao = nullptr;     // reopened after each label, kept on CODIGO_PRODUTO
    int iteracaoEtiquetas = 0;                // set by the thread: the label under way, from 1
    bool geraLoteEntrada = false;             // insert one NORVA_PCP.LOTE_ENTRADA row per label
    bool geraProducaoAutomatica = false;      // with geraLoteEntrada: also a PRODUCAO_AUTOMATICA row
    bool validaTesteira = false;              // run the validation before each label
    bool seta2ViaImpressa = false;            // the labels are second copies
    core::Variant idMotivoSegundaVia;
    bool validaPcPrdRastreabilidade = false;  // validation: pieces left in the order's traceability
    bool atualizaPrateleira = false;          // place each new box on a shelf
    bool usaSpoolImpressora = false;          // old-style layouts through the spooler; no print lock
    bool imprimeTesteira = false;             // print the label(s)
    bool utilizaRendimento = false;           // validation: yield parameters and order state
    bool OrdemProducaoGenerica = false;       // validation: quantities of a generic order item
    bool retornoValidacaoTesteira = false;    // set by the thread: outcome of the last label
    int qtdEtiquetas = 0;                     // labels to generate; 0 or less counts as 1
    bool validaQtdMinima = false;
    int qtdPcMinima = 0;
    bool validaQtdMaxima = false;
    int qtdPcMaxima = 0;
    bool validaPesoMinimoMaximo = false;
    long double pesoMinimo = 0;
    long double pesoMaximo = 0;
    bool ImprimePallet = false;               // not read by the thread
    double PreEtiquetaID = 0;
    double PreEtiquetaQtdePecas = 0;
    QString PreEtiquetasLeitura;
    core::Variant idLoteEntradaGerado;        // set by the thread: the lot it inserted
    QString origemProcessoLinha;              // "T" or "D" select validations
    QString operacaoProcessoTela;             // "RE" and "RP" skip validations
    double sequencialProduto = 0;
    QString codigoProduto;
    QString unidadeMedidaProduto;             // "U" counts pieces
    QString tipoPrateleira;                   // "P" product shelves, "A" loose shelves
    QString portaImpressora;                  // printer port name
    int qtdPC = 0;                            // pieces in the box
    bool validaTara = false;
    long double tara = 0;
    long double taraEmbalagem = 0;
    long double taraCaixa = 0;
    bool validaPeso = false;
    long double pesoLiquido = 0;
    long double pesoBruto = 0;
    core::TDateTime dataProducao;
    core::TDateTime dataImpressa;
    bool validarDataValidade = false;
    core::TDateTime dataValidade;
    core::Variant dataAbate;
    core::Variant dataCongelamento;
    core::Variant sexo;
    int producao = 0;                         // the thread sets 1 before inserting a lot
    int reimpressao = 0;
    int reprocessamento = 0;                  // 1: reprocesses the earlier lot idLoteAnteriorRep
    int reclassificacao = 0;                  // not read by the thread
    double tipoMovimento = 0;
    QString especieMovimento;
    QString numeroCaixa;                      // "ISENTO" (any case) is never replaced
    QString codigoSif;
    double numeroLote = 0;
    double idParametroLote = 0;
    core::Variant idLocalProducao;
    core::Variant tipoEmbalagem;
    core::Variant idOrdemVenda;
    core::Variant sequencialPedido;
    core::Variant idTabelaPcp;
    core::Variant idItemTabelaPcp;
    core::Variant idLoteAnteriorRep;
    QString cracha;                           // carcass badge
    core::Variant idCarcacaPesagem;
    core::Variant idLoteEntrada;              // existing lot: layout parameter and second-copy record
    int banda = 0;
    long double idLinhaProducao = 0;          // 0 when none
    core::Variant codigoEmpresa;
    bool validaIdiomaProduto = false;
    core::Variant idIdioma;
    double idLayoutImpressao = 0;             // primary layout (LAYOUT_EXP.ID_LAYOUT_EXP)
    double idLayoutImpressaoSecundaria = 0;   // secondary layout; below 1: none
    bool imprimeCodigoFabricaCodBar = false;  // validation: the line's factory code is required
    QString codigoFabricaCodBar;              // filled by the box numbering
    QString sqlFixaImpressao;                 // when not blank, replaces the layout's own SQL text
    core::Variant codigoCliente;
    core::Variant codigoProdutoSimilar;
    core::Variant sequencialProdutoSimilar;
    core::Variant idPallet;
    core::Variant idGancheira;
    short atualizaLoteAbate = 0;              // 1: add piece counts per slaughter lot after each label
    QString nomeTerminal;                     // workstation name written to the lot and second copy
    std::shared_ptr<TListaLoteAbate> listaLoteAbate;  // consumed by the thread
    double pesoPadraoReal = 0;                // 0: written as null
    bool utilizaProcessoProducao = false;
    double idProcesso = 0;                    // 0: written as null
    QString agruparProcesso;
    QWidget *pnlConfirmaPesagem = nullptr;    // shown 800 ms after each label
    QTimer *TimerConfirmaPesagem = nullptr;   // not read by the thread
    double qtdeVara = 0;
    double idRecipienteIndustrial = 0;        // 0: not bound
    double taraTotalVara = 0;
    double pesoRecipiente = 0;
    db::Query *Q_EtiquetaInterna = nullptr;   // open query of internal labels (column ID)
    QString rastreabilidade;                  // layout parameter RASTREABILIDADE
    db::Query *Q_ParametrosAdicionais = nullptr;  // extra layout parameters (parametro, valor)
    bool etiquetaInterna = false;             // set by the constructor: internal-label run
    bool atualizarQuantidadeEtiquetasInternasImpressas = false;  // not read by the thread
    QString dataBaseName;                     // the database the thread uses; blank: "data_base"
    bool setaImpressaoClassificacaoFinalRastreabilidade = false;  // mark the slaughter records printed
    QString codigoBarrasEtiquetaInterna;      // layout parameter CODIGO_BARRA
    core::Variant idRecepcaoOrigem;           // 0 or Null: null
    core::Variant idRastreioOrigem;
    bool etiquetaRetornoMateriaPrima = false; // labels return raw material to stock
    double pesoRetornoMateriaPrima = 0;       // reduced by each label's net weight
    double qtdeEtiquetaRetorno = 0;           // reduced by 1 per label
};
