#pragma once

#include <QStringList>

// The statements of the pH entry screens, in one place so that the server's tests run them as the
// screens send them.
namespace InstrucoesPH {

// The active slaughter lines the user may see, the current company's first.
const QStringList &LinhasProducao();
// The openings of a line on a slaughter date, with their line, chamber and inspector.
const QStringList &Aberturas();
// An opening written back.
const QStringList &GravaAbertura();
// Every item of the opening (item 0) or one item: the lots of its quarters that went to a deboning for a
// sales order, shipped or cancelled.
const QStringList &ValidaRegistroExpedidos();
// The carcasses addressed to a chamber (through either half's address) from a slaughter date on.
const QStringList &ValidaRegistrosLiberados();
// Generates the openings of a line on a slaughter date (again: nothing is doubled).
const QStringList &GeraAberturas();
// Generates the items of an opening (again: nothing is doubled).
const QStringList &GeraItens();
// The items of an opening, both halves of each carcass, with what the grid shows of each.
QStringList Itens();
// The oldest transaction still running and the number of items of an opening: items written since
// a load have a version not older than it.
const QStringList &VersaoItens();
// The items of an opening written since a version (Itens with the version's condition).
QStringList ItensAlterados();
// An item written back.
const QStringList &GravaItem();
// The cattle parameters of a company, with whether its classification label has the new layout.
const QStringList &ParametroGado();
// A row when the carcass has quarters not reversed or a check weighing.
const QStringList &ValidaCarcacaQuarteada();
// The tare of the species group of a carcass.
const QStringList &TaraGrupoEspecie();
// The disqualifications recorded by hand on a carcass, of one half or of both ("AB").
const QStringList &HistoricoAnomalia();
// A disqualification recorded by hand.
const QStringList &InsereAnomalia();
// A disqualification removed, and the half classified again.
const QStringList &ExcluiAnomalia();
// The pH the server holds for a half.
const QStringList &PHDoServidor();
// "Conferir" copied to the other half of the carcass.
const QStringList &ConferirOutraBanda();
// The pH limits of every destination of a company, for the live chamber view.
const QStringList &LimitesDestinos();


// Weighing at chamber opening.
// The active rail lines of a company that the user is assigned to, those with an active rail order first.
const QStringList &Linha();
// The same lines for every user; the first is the default rail line.
const QStringList &LinhaPadrao();
// The active rail production order of a line (its open hour history).
const QStringList &OPTendalAtiva();
// The scale items of a station, the default item first.
const QStringList &ParametroBalanca();
// The chilled weighing of a half: the server makes its quarters.
const QStringList &GravaPesagem();
// The evidence of a confirmed weighing: the scale frames of its last second, tied to the half's
// quarters just made (in the confirm's transaction).
const QStringList &GravaEvidenciaPesagem();
// The slaughter weight of a half.
const QStringList &PesoAbate();
// Whether an employee may write carcasses off by hand.
const QStringList &PermiteBaixaManual();
// Whether a user may print second copies of labels (:USUARIO).
const QStringList &PermiteSegundaVia();
// The fields of a label layout with their records' order (:ID_LAYOUT_EXP).
const QStringList &CamposEtiqueta();
// The justification of a write-off, written on the item.
const QStringList &JustificativaBaixa();
// Reversal: a label of a weighed half in an opening, with what the refusals read.
const QStringList &EtiquetaEstorno();
// Reversal: the user's last weighing, when it belongs to the opening (its id is written into the text).
QStringList UltimaPesagem(const QString &idHistoricoAberturaCamara);
// Reversal: the evidence of the weighing whose quarters are not reversed, of a half in an opening.
const QStringList &EvidenciaPesagemEstorno();
// Reversal: the weighing of a half undone.
const QStringList &EstornaPesagem();

// The sheets and the check record: the ticked openings (IN-list key 0) with their line, chamber,
// inspector and company.
const QStringList &Relatorio();
// The half carcasses of one opening: its items (:preenchido 1) or two blank rows per slaughter record
// addressed to the chamber (0). "/*FILTRO2*/" and "/*FILTRO*/" are replaced before it is opened.
const QStringList &RelatorioItem();
// The carcasses of one opening's chamber per status, with its sanitary slaughters.
const QStringList &Total();
// The carcasses of one opening's chamber per approval of the check record, the pH standard applied
// to an opening without maturation.
const QStringList &TotalChecagem();
// The lots of one opening's chamber, without the carcasses not sent to any list ("NE").
const QStringList &Lotes();

} // namespace InstrucoesPH
