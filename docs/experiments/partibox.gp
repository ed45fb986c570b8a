# gnuplot -e "dir='OUTDIR'" partibox.gp: pressure against temperature of the
# partibox gas by Monte Carlo and molecular dynamics; writes OUTDIR/partibox.png.
if (!exists("dir")) dir = "experiments-out"
set terminal pngcairo size 900,600 noenhanced
set output dir."/partibox.png"
set xlabel "T"
set ylabel "P (virial)"
set key top left
rho = 64 / 19.5959179**2
plot rho * x title "ideal gas, rho T" lc rgb "grey" dashtype 2, \
     dir."/partibox.dat" using ($1 - 0.005):2:3 with yerrorbars pt 7 lc rgb "blue" title "NVT Monte Carlo", \
     dir."/partibox.dat" using ($1 + 0.005):4:5 with yerrorbars pt 5 lc rgb "red" title "NVT molecular dynamics"
