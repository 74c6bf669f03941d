#include "app/nivormain.h"
#include "app/qt_datetime.h"
#include "bridge/astrolog_job.h"
#include "hours/nivorphour.h"

#include <QDate>
#include <QDateEdit>

namespace nivor {

void RunPlanetaryHours(TNivor& main) {
    main.Calculate();

    const AstrologBridge bridge(main.Options(), main.DateOrderSwitch(), main.Messages());
    const JobRunner runJob = [&bridge](TAstrologJob job, const TChartMoment& moment,
                                       const std::string& outputName) {
        bridge.RunAstrologJob(job, moment, outputName);
    };
    const PlanetaryHoursInput input{
        main.State(),
        ListingLocale{main.Format(), main.DateOrderSwitch(), QDate::currentDate().year()},
        ToDateTime(main.GDate()->date()),
        runJob,
        main.Messages(),
    };
    main.Phours()->ShowPlanetaryHours(input, main.Caption());
}

} // namespace nivor
